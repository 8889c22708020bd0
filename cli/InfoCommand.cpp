#include "cli/InfoCommand.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "boot/ArmBootController.h"
#include "boot/BootMenu.h"
#include "boot/BootSequence.h"
#include "cli/InfoReport.h"
#include "cli/KernelFacts.h"
#include "cli/MapCommand.h"
#include "file/FileManager.h"
#include "load/Loader.h"
#include "host/CodePage.h"
#include "sandbox/machine/Machine.h"
#include "sandbox/processor/BootHarness.h"

namespace {

/// The boot's lines: on standard output, or, when standard output carries JSON, held
/// back and shown on standard error only if the look fails.
class OutputPage : public ConsolePageLink {
public:
    explicit OutputPage(bool holdBack) : holdBack(holdBack) {}

    void print(const char16_t* text, bool) override { say(host::toUtf8(text)); }

    void say(const std::string& text) {
        if (holdBack) held += text;
        else std::fputs(text.c_str(), stdout);
    }

    /// After a failure, what was held back explains it.
    void release() {
        std::fputs(held.c_str(), stderr);
        held.clear();
    }

private:
    bool holdBack;
    std::string held;
};

/// The boot controller for a look at one file: a zImage gets its own loader, anything
/// else the ELF loader, so that a file that is no kernel is named by the ELF checks.
class KernelInfoController : public ArmBootController {
public:
    [[nodiscard]] bool attachLoader() override {
        return Loader::objectFormat(*fileManager) == Loader::zImageFormat ? attachZImageLoader() : attachElfLoader();
    }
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

/// The report of the check before the switch, without its line end.
std::optional<std::string> refusalReport() {
    const auto& refusal = sandbox::machine().traces.staging.refusal;
    if (!refusal) return std::nullopt;
    std::string report = host::toUtf8(refusal->report);
    while (!report.empty() && report.back() == '\n') report.pop_back();
    return report;
}

/// Goes on to the jump as a boot does and draws the map of what it left, or of the
/// chain its check refused. The exit code: a failure when no map was made or the
/// jump was refused, as a boot's would be.
int drawMap(BootMenu& menu, BootController& controller, std::uint32_t bootPage, const std::string& path,
            OutputPage& page, InfoOutcome& outcome) {
    BootStep jumped;
    (void)sandbox::runUntilSwitch([&] { jumped = handOver(menu, controller, bootPage); });
    if (jumped.closeFirst) controller.fileManager->close();
    std::string message;
    bool drawn = drawMapOfJump(path, message);
    page.say(message);
    if (drawn) outcome.map = path;
    outcome.refusal = refusalReport();
    if (jumped.failed()) {
        page.release();
        std::fprintf(stderr, "tembrel: %s", host::toUtf8(jumped.failure).c_str());
    }
    return drawn && !jumped.failed() ? 0 : 1;
}

/// The boot's own staging with the boot controller's components, then what it
/// found; the exit code.
int stage(BootMenu& menu, OutputPage& page, const std::string& kernel, const InfoChoice& choice) {
    BootController& controller = *BootController::install(std::make_unique<KernelInfoController>());
    if (!controller.setup() || !controller.create()) return 1;
    std::uint32_t bootPage = 0;
    BootStep staged = stageKernel(menu, controller, bootPage);
    if (staged.failed()) {
        if (staged.closeFirst) controller.fileManager->close();
        return 1;
    }
    sandbox::Machine& machine = sandbox::machine();
    std::optional<KernelFacts> facts = kernelFacts(machine);
    if (!facts) {
        std::fputs("tembrel: the loader staged no range of the kernel\n", stderr);
        return 1;
    }
    if (!choice.json) page.say(factsText(*facts, machine.profile));
    InfoOutcome outcome;
    int status = choice.map.empty() ? 0 : drawMap(menu, controller, bootPage, choice.map, page, outcome);
    if (choice.json) std::fputs(factsJson(kernel, *facts, machine.profile, outcome).c_str(), stdout);
    return status;
}

}  // namespace

int showKernelInfo(const std::string& kernel, const InfoChoice& choice) {
    std::filesystem::path path = std::filesystem::absolute(kernel);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        std::fprintf(stderr, "tembrel: no kernel file \"%s\"\n", kernel.c_str());
        return 1;
    }
    // The kernel's folder is the object store's root for this look.
    sandbox::machine().storageRoot = path.parent_path();
    OutputPage page(choice.json);
    BootMenu& menu = *BootMenu::instance();
    menu.consoleTab = &page;
    lookAt(menu.preferences, host::fromUtf8(path.filename().string()));
    int status = stage(menu, page, kernel, choice);
    menu.consoleTab = nullptr;
    if (status != 0) page.release();
    return status;
}
