/*
 * Runs one boot the way the Boot button does and reports how far it got. bootToKernelEntry points
 * the menu's console tab at a TranscriptPage and fills the menu's preferences from the request. It
 * then installs a ReaderController and runs menu->boot() until the machine switch. From the switch
 * record it runs the copied second-stage loader to the kernel entry. The transcript is filled
 * before either check, so a failed boot still carries the console text and every message box the
 * machine traced.
 */
#include "tests/oracle/BootToEntry.h"

#include "boot/BootController.h"
#include "boot/BootMenu.h"
#include "console/Console.h"
#include "host/CodePage.h"
#include "sandbox/processor/BootHarness.h"
#include "sandbox/processor/MachineExecution.h"
#include "tests/support/ReaderController.h"

namespace {

/// Keeps what the Console page would show, for the report of a failed boot.
class TranscriptPage : public ConsolePageLink {
public:
    // The second argument is ignored; every printed text is appended.
    void print(const char16_t* text, bool) override { transcript += text; }
    std::u16string transcript;
};

/// The Preferences of the request, on the platform of the current machine.
void choose(BootMenu& menu, const BootRequest& request) {
    // platformName returns nullptr past the last platform. A platform named like the machine's
    // profile is selected; with several matches the last wins, and with none the selection stays
    // as it was.
    for (std::int32_t i = 0; menu.platformName(i) != nullptr; ++i) {
        if (std::u16string_view(menu.platformName(i)) == sandbox::machine().profile.name) menu.selectPlatform(i);
    }
    Preferences& p = menu.preferences;
    setRecordText(p.kernelDirectory, u"\\Storage Card\\");
    p.directorySaved = 1;
    setRecordText(p.kernelName, request.kernelName);
    p.kernelNameSaved = 1;
    // No image name boots from rootWd; with a name, from rootMd using that image.
    p.rootDevice = request.imageName.empty() ? Preferences::rootWd : Preferences::rootMd;
    if (!request.imageName.empty()) setRecordText(p.rootImageName, request.imageName);
    p.safetyMessage = request.safetyMessage ? 1 : 0;
    p.pauseBeforeBoot = request.pauseBeforeBoot ? 1 : 0;
}

std::string boxesShown() {
    std::string boxes;
    for (const sandbox::MessageBoxRecord& box : sandbox::machine().traces.boxes) {
        boxes += "[" + host::toUtf8(box.caption) + "] " + host::toUtf8(box.text) + "\n";
    }
    return boxes;
}

}  // namespace

BootOutcome bootToKernelEntry(const BootRequest& request) {
    TranscriptPage page;
    BootMenu* menu = BootMenu::instance();
    menu->consoleTab = &page;
    choose(*menu, request);
    Console::instance();
    GzipFileManager* reader = nullptr;
    GzipFileManager::Keeping keeping =
        request.decodeEveryRead ? GzipFileManager::keepingNothing : GzipFileManager::keepingDefault;
    BootController::install(std::make_unique<ReaderController>(keeping, reader));
    std::optional<sandbox::SwitchRecord> left = sandbox::runUntilSwitch([menu] { menu->boot(); });
    // Cleared because page is a local that ends with this function.
    menu->consoleTab = nullptr;

    BootOutcome outcome;
    outcome.transcript = host::toUtf8(page.transcript) + boxesShown();
    // The outcome then keeps no entry and a handoverBlock of 0.
    if (!left) {
        outcome.failure = "the boot did not reach the switch";
        return outcome;
    }
    outcome.handoverBlock = left->handoverBlock();
    sandbox::ExecutionReport report = sandbox::runAfterSwitch(sandbox::machine(), *left, {});
    // Both must hold: an outcome of kernelEntered without a recorded entry also counts as failure.
    if (report.outcome != sandbox::ExecutionReport::Outcome::kernelEntered || !report.kernelEntry) {
        outcome.failure = "the second-stage loader did not reach the kernel: " + sandbox::describe(report);
        return outcome;
    }
    outcome.entry = report.kernelEntry;
    return outcome;
}
