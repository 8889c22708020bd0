#include "cli/InfoCommand.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "boot/ArmBootController.h"
#include "boot/BootMenu.h"
#include "boot/BootSequence.h"
#include "cli/MapCommand.h"
#include "file/FileManager.h"
#include "host/CodePage.h"
#include "sandbox/machine/Machine.h"
#include "sandbox/processor/BootHarness.h"

namespace {

/// The boot's lines go to standard output.
class OutputPage : public ConsolePageLink {
public:
    void print(const char16_t* text, bool) override { std::fputs(host::toUtf8(text).c_str(), stdout); }
};

/// The boot controller for a look at one file: it attaches the ELF loader whatever
/// the file begins with, so that a file that is no kernel is named by the ELF checks.
class KernelInfoController : public ArmBootController {
public:
    [[nodiscard]] bool attachLoader() override { return attachElfLoader(); }
};

/// The settings of a look at `name` in the object store's root: the simulated
/// machine's platform, whose processor chooses the back end, the kernel alone, the
/// window console, and no last question before the jump.
void lookAt(Preferences& p, const std::u16string& name) {
    const sandbox::MachineProfile& profile = sandbox::machine().profile;
    p.cpuCode = profile.cpuCode();
    p.machineCode = profile.machineCode;
    setRecordText(p.kernelDirectory, u"\\");
    // A host file name (255 bytes at most) always fits the field.
    setRecordText(p.kernelName, name);
    p.rootDevice = Preferences::rootWd;
    p.serialConsole = 0;
    p.pauseBeforeBoot = 0;
}

/// Goes on to the jump as a boot does and draws the map of what it left, or of the
/// chain its check refused. False when no map was made.
bool drawMap(BootMenu& menu, BootController& controller, std::uint32_t bootPage, const std::string& path) {
    (void)sandbox::runUntilSwitch([&] { (void)handOver(menu, controller, bootPage); });
    std::string message;
    bool drawn = drawMapOfJump(path, message);
    std::fputs(message.c_str(), stdout);
    return drawn;
}

/// The boot's own staging with the boot controller's components; the exit code.
int stage(BootMenu& menu, const std::string& map) {
    BootController& controller = *BootController::install(std::make_unique<KernelInfoController>());
    if (!controller.setup() || !controller.create()) return 1;
    std::uint32_t bootPage = 0;
    BootStep staged = stageKernel(menu, controller, bootPage);
    if (staged.failed()) {
        if (staged.closeFirst) controller.fileManager->close();
        return 1;
    }
    return map.empty() || drawMap(menu, controller, bootPage, map) ? 0 : 1;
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
    BootMenu& menu = *BootMenu::instance();
    menu.consoleTab = &page;
    lookAt(menu.preferences, host::fromUtf8(path.filename().string()));
    int status = stage(menu, map);
    menu.consoleTab = nullptr;
    return status;
}
