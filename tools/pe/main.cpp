// tembrel-pe: turns the handheld program, linked as an ARM ELF at the executable's
// fixed base, into the Windows CE executable, and can write the ELF back with the
// executable's bytes (filled import slots), for a disassembler to read.
//
//   tembrel-pe PROGRAM.elf -o PROGRAM.exe --subsystem MAJOR.MINOR [--resources FILE.res] [--elf-out FILE.elf]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "ArmV4Code.h"
#include "ElfImage.h"
#include "ImportRecords.h"
#include "PeWriter.h"
#include "Resources.h"

namespace {

struct Arguments {
    std::string input, output, resources, elfOutput;
    pe::PeOptions options;
};

// The file is read whole, in binary mode.
bool readFile(const std::string& path, pe::Bytes& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeFile(const std::string& path, const pe::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The flush result reports whether the open and write succeeded.
    return static_cast<bool>(out.flush());
}

bool parseVersion(const std::string& text, pe::PeOptions& options) {
    unsigned major = 0, minor = 0;
    char end = 0;
    // The trailing %c makes sscanf return 3 when anything follows the minor number. "4.20" is
    // accepted, while "4.20x" (3) and "4" (1) are refused.
    if (std::sscanf(text.c_str(), "%u.%u%c", &major, &minor, &end) != 2 || major > 0xFFFF || minor > 0xFFFF) return false;
    options.subsystemMajor = static_cast<std::uint16_t>(major);
    options.subsystemMinor = static_cast<std::uint16_t>(minor);
    return true;
}

bool parseArguments(int argc, char** argv, Arguments& args) {
    // --subsystem is required. If it is given twice, the last one decides.
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        bool hasValue = i + 1 < argc;
        if (option == "-o" && hasValue) args.output = argv[++i];
        else if (option == "--resources" && hasValue) args.resources = argv[++i];
        else if (option == "--elf-out" && hasValue) args.elfOutput = argv[++i];
        else if (option == "--subsystem" && hasValue) version = parseVersion(argv[++i], args.options);
        else if (option[0] != '-' && args.input.empty()) args.input = option;
        else return false;
    }
    return version && !args.input.empty() && !args.output.empty();
}

// Failures exit with 1, while a usage error exits with 2.
int fail(const std::string& path, const std::string& line) {
    std::fprintf(stderr, "tembrel-pe: %s: %s\n", path.c_str(), line.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    if (!parseArguments(argc, argv, args)) {
        std::fprintf(stderr, "usage: tembrel-pe PROGRAM.elf -o PROGRAM.exe --subsystem MAJOR.MINOR "
                             "[--resources FILE.res] [--elf-out FILE.elf]\n");
        return 2;
    }
    pe::Bytes file;
    if (!readFile(args.input, file)) return fail(args.input, "cannot be read");
    pe::ElfImage image;
    std::vector<pe::ImportedDll> imports;
    std::vector<pe::Resource> resources;
    std::string error;
    // The steps run in order, and error holds the message of whichever failed first.
    if (!pe::parseElf(std::move(file), image, error) || !pe::checkArmV4(image, error) ||
        !pe::readImports(image, imports, error)) {
        return fail(args.input, error);
    }
    if (!args.resources.empty()) {
        pe::Bytes res;
        if (!readFile(args.resources, res)) return fail(args.resources, "cannot be read");
        if (!pe::parseResFile(res, resources, error)) return fail(args.resources, error);
    }
    pe::Bytes exe;
    // writePe fills the import slots inside image.file, so the ELF written below carries the
    // executable's bytes.
    if (!pe::writePe(image, imports, resources, args.options, exe, error)) return fail(args.input, error);
    if (!writeFile(args.output, exe)) return fail(args.output, "cannot be written");
    if (!args.elfOutput.empty() && !writeFile(args.elfOutput, image.file)) return fail(args.elfOutput, "cannot be written");
    return 0;
}
