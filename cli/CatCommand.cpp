#include "cli/CatCommand.h"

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
