#include "cli/CatCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <vector>

#include "boot/BootController.h"
#include "boot/BootMenu.h"
#include "cli/KeptPage.h"
#include "cli/Terminal.h"
#include "console/Console.h"
#include "file/GzipFileManager.h"
#include "host/CodePage.h"

namespace {

/// A card folder as a kernel directory: the sources join it to the name as it is,
/// so "\Storage Card" gains the backslash that "\Storage Card\" has.
std::string directoryOf(const std::string& root) {
    bool card = BootController::fileSourceKindOf(host::fromUtf8(root)) == BootController::localFiles;
    return card && !root.empty() && root.back() != '\\' ? root + '\\' : root;
}

int copyOut(FileManager& file, const std::string& root, const std::string& name, const KeptPage& page) {
    if (!file.setRoot(host::fromUtf8(root).c_str()) || !file.open(host::fromUtf8(name).c_str(), 3)) {
        std::fputs(asDiagnostic(page.kept).c_str(), stderr);
        return 1;
    }
    std::vector<char> buffer(64 * 1024);
    std::int32_t count = 0;
    unsigned long long total = 0;
    while ((count = file.read(buffer.data(), static_cast<std::uint32_t>(buffer.size()), -1)) > 0) {
        std::fwrite(buffer.data(), 1, static_cast<std::size_t>(count), stdout);
        total += static_cast<unsigned long long>(count);
    }
    // A source may end its reads early with a count that looks like the end of the
    // file: say here how far the file came, beside the reader's own line.
    bool failed = count < 0 || file.failed();
    if (failed) {
        std::fflush(stdout);
        std::fprintf(stderr, "%stembrel: %s: the read failed after %llu bytes\n", asDiagnostic(page.kept).c_str(),
                     name.c_str(), total);
    }
    file.close();
    return failed ? 1 : 0;
}

}  // namespace

int catFile(const std::string& root, const std::string& name) {
    // Standard output holds only the file; what the sources said of it is shown
    // only when the read fails.
    KeptPage page;
    BootMenu::instance()->consoleTab = &page;
    std::string directory = directoryOf(root);
    Console* console = Console::instance();
    int status = 1;
    {
        GzipFileManager file(&console, BootController::fileSourceKindOf(host::fromUtf8(directory)));
        status = copyOut(file, directory, name, page);
    }
    BootMenu::instance()->consoleTab = nullptr;
    return status;
}

namespace {

class Cat final : public Command {
public:
    Cat()
        : Command("cat", "write a file as the boot loader's own file sources read it (gzip decompressed)",
                  "Examples (in the build tree's demo folder):\n"
                  "  tembrel cat --storage storage '\\Storage Card\\' korvel.gz > korvel.elf\n"
                  "  tembrel cat --disk 2=card.img 2:/ /boot/korvel.gz > korvel.elf\n") {}

    void addOptions(CLI::App& command, frontend::MachineChoice& machine) override {
        addMachineOptions(command, machine, {frontend::OptionCommands::all, frontend::OptionCommands::machine});
        command.add_option("ROOT", root, "a kernel directory: \\Storage Card\\, 2:/ or http://host:port/")
            ->required();
        command.add_option("NAME", name, "the file's name under ROOT")->required();
    }
    int run() override { return catFile(root, name); }

private:
    std::string root;
    std::string name;
};

}  // namespace

std::unique_ptr<Command> catCommand() { return std::make_unique<Cat>(); }
