// oracle_boot: boots a kernel from a storage folder on a sandbox machine up to the
// kernel entry, prints the entry state and writes a span of the machine's physical
// memory to a file, for a checker that knows independently what it must hold.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "boot/BootController.h"
#include "boot/BootMenu.h"
#include "console/Console.h"
#include "frontend/MachineOptions.h"
#include "host/CodePage.h"
#include "sandbox/machine/Machine.h"
#include "tests/oracle/BootToEntry.h"

namespace {

// from and to stay strings until run, where base-0 parsing accepts "0xC0080000" as readily as a
// decimal address.
struct Options {
    frontend::MachineChoice machine;
    std::string kernel;
    std::string image;
    bool safetyMessage = false;
    bool pauseBeforeBoot = false;
    std::string from;
    std::string to;
    std::string out;
    std::string transcript;
    bool decodeEveryRead = false;
};

/// [from, to) of the machine's RAM into `path`; false when it is not all RAM.
bool dump(std::uint32_t from, std::uint32_t to, const std::string& path) {
    // Reversed bounds are refused; equal bounds write an empty file.
    if (to < from) return false;
    std::vector<char> bytes(to - from);
    // A span not wholly readable stops before the file is opened, so no output file is left
    // behind.
    if (!sandbox::machine().frames.read(from, bytes.data(), to - from)) return false;
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// Exit status: 2 when the machine can't be set up or the RAM span can't be written, 1 when the
// boot stopped before the kernel entry, 0 otherwise.
int run(const Options& options) {
    std::string error;
    if (!frontend::setUpMachine(options.machine, error)) {
        std::fprintf(stderr, "oracle_boot: %s\n", error.c_str());
        return 2;
    }
    BootRequest request{host::fromUtf8(options.kernel), host::fromUtf8(options.image), options.safetyMessage,
                        options.pauseBeforeBoot, options.decodeEveryRead};
    BootOutcome outcome = bootToKernelEntry(request);
    // Written before the entry check, so a failed boot still leaves its transcript; the temporary
    // stream closes at the end of the statement.
    if (!options.transcript.empty()) std::ofstream(options.transcript) << outcome.transcript;
    if (!outcome.entry) {
        std::fprintf(stderr, "oracle_boot: %s\n%s", outcome.failure.c_str(), outcome.transcript.c_str());
        return 1;
    }
    const sandbox::KernelEntry& e = *outcome.entry;
    std::printf("entry=0x%08x r0=0x%08x r1=0x%08x r2=0x%08x sp=0x%08x handover=0x%08x\n", e.entry, e.r0, e.r1, e.r2,
                e.sp, outcome.handoverBlock);
    // Base 0 takes a "0x" prefix as hex, a leading 0 as octal and anything else as decimal.
    auto from = static_cast<std::uint32_t>(std::stoul(options.from, nullptr, 0));
    auto to = static_cast<std::uint32_t>(std::stoul(options.to, nullptr, 0));
    // The dump happens only after a successful boot, so the RAM holds what the loader left at
    // kernel entry.
    if (!dump(from, to, options.out)) {
        std::fprintf(stderr, "oracle_boot: can't write RAM 0x%08x-0x%08x to %s\n", from, to, options.out.c_str());
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"oracle_boot: a whole boot up to the kernel entry, and the RAM it left"};
    Options options;
    app.add_option("--machine", options.machine.machine, "machine profile")->required();
    app.add_option("--storage", options.machine.storage, "object store root holding the \"Storage Card\" folder")
        ->required();
    app.add_option("--kernel", options.kernel, "kernel file name on the card")->required();
    app.add_option("--image", options.image, "memory-disk image file name on the card");
    app.add_flag("--safety-message", options.safetyMessage, "\"Safety Message\" on");
    app.add_flag("--pause", options.pauseBeforeBoot, "\"Pause Before Boot\" on (answered Yes)");
    app.add_option("--from", options.from, "first physical address to write out")->required();
    app.add_option("--to", options.to, "physical address behind the last one")->required();
    app.add_option("--out", options.out, "file for the RAM bytes")->required();
    app.add_option("--transcript", options.transcript, "file for what the Console showed");
    app.add_flag("--decode-every-read", options.decodeEveryRead, "the gzip reader keeps nothing decoded");
    // Returns from main on --help or bad arguments, before run and the teardown below.
    CLI11_PARSE(app, argc, argv);
    int status = run(options);
    // The singletons are destroyed only after run has returned, whatever status it gave.
    BootController::destroyInstance();
    Console::destroyInstance();
    BootMenu::destroyInstance();
    return status;
}
