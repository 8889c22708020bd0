#include "cli/InfoCommand.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "arch/Pxa2x0Architecture.h"
#include "arch/Sa11x0Architecture.h"
#include "cli/MapCommand.h"
#include "boot/BootMenu.h"
#include "console/Console.h"
#include "file/GzipFileManager.h"
#include "host/CodePage.h"
#include "load/ElfLoader.h"
#include "memory/LockPagesMemoryManager.h"
#include "platform/library.h"
#include "sandbox/machine/Machine.h"
#include "sandbox/processor/BootHarness.h"

namespace {

/// The loader's lines go to standard output, and stay for the staging map.
class OutputPage : public ConsolePageLink {
public:
    void print(const char16_t* text, bool) override {
        std::string line = host::toUtf8(text);
        std::fputs(line.c_str(), stdout);
        transcript += line;
    }
    std::string transcript;
};

/// The machine's back end, which sizes the page pool as a boot does.
std::unique_ptr<Architecture> backEnd(Console*& console, MemoryManager*& memory) {
    BootMenu& menu = *BootMenu::instance();
    if (sandbox::isStrongArm(sandbox::machine().profile)) return std::make_unique<Sa11x0Architecture>(&console, &memory, menu, menu);
    return std::make_unique<Pxa2x0Architecture>(&console, &memory, menu, menu);
}

/// Takes the steps a boot takes after the staging (the machine's set-up, the loader
/// and hand-over pages, the jump and its check) and draws the map of what the jump
/// would have left, or of the chain the check refused. False when no map was made.
bool drawMap(Architecture& architecture, Loader& loader, const OutputPage& page, const std::string& path) {
    std::optional<sandbox::SwitchRecord> left;
    if (architecture.setupLoader()) {
        std::uint32_t bootPage = architecture.setupBootInfo(loader);
        left = sandbox::runUntilSwitch([&] { architecture.jump(bootPage, loader.tagChainStart()); });
    }
    std::string message;
    bool drawn = drawMapOfJump(path, left, loader.tagChainStart(), page.transcript, message);
    std::fputs(message.c_str(), stdout);
    return drawn;
}

int stage(Console*& console, const std::filesystem::path& kernel, const OutputPage& page, const std::string& map) {
    platform::LibraryHandle core = platform::loadLibrary(u"coredll.dll");
    auto lock = reinterpret_cast<platform::LockPagesProcedure>(platform::findProcedure(core, u"LockPages"));
    auto unlock = reinterpret_cast<platform::UnlockPagesProcedure>(platform::findProcedure(core, u"UnlockPages"));
    MemoryManager* memory = new LockPagesMemoryManager(lock, unlock, &console, 4096, 0);
    FileManager* file = new GzipFileManager(&console, 0);
    int status = 1;
    {
        ElfLoader loader(&console, &memory, *BootMenu::instance());
        std::unique_ptr<Architecture> architecture = backEnd(console, memory);
        std::u16string name = host::fromUtf8(kernel.filename().string());
        if (file->setRoot(u"\\") && file->open(name.c_str(), 3) && loader.setFile(file)) {
            std::uint32_t bytes = memory->roundUp(loader.memorySize());
            // The jump's check needs the banks that the machine's set-up registers.
            bool ready = map.empty() || architecture->init();
            if (ready && architecture->allocateMemory(bytes) && loader.load()) {
                loader.loadEnd();
                status = map.empty() || drawMap(*architecture, loader, page, map) ? 0 : 1;
            }
        }
        file->close();
    }
    delete file;
    delete memory;
    platform::freeLibrary(core);
    return status;
}

}  // namespace

int showKernelInfo(const std::string& kernel, const std::string& map) {
    std::filesystem::path path = std::filesystem::absolute(kernel);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        std::fprintf(stderr, "tembrel: no kernel file \"%s\"\n", kernel.c_str());
        return 2;
    }
    // The kernel's folder is the object store's root for this look.
    sandbox::machine().storageRoot = path.parent_path();
    OutputPage page;
    BootMenu::instance()->consoleTab = &page;
    Console* console = Console::instance();
    int status = stage(console, path, page, map);
    BootMenu::instance()->consoleTab = nullptr;
    return status;
}
