/*
 * Shows the settings the Main and Option pages would hold, without a window. HeadlessPages fills
 * the page controls from the boot menu, and the printers read those controls plus the menu's
 * Preferences for the platform codes and auto-boot seconds. The output is either aligned text
 * lines or one JSON object with the same fields. The Settings command adds the machine options and
 * a JSON flag, then runs showSettings on the menu of the chosen machine.
 */
#include "cli/SettingsCommand.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <string>

#include "cli/HeadlessPages.h"
#include "cli/Json.h"
#include "host/CodePage.h"

namespace {

// Indexed by the Root device control's value in both printers, so that value must be 0 to 3 in
// this order.
const char* const rootDevices[] = {"wd", "sd", "md", "nfs"};

std::string utf8(const std::u16string& text) { return host::toUtf8(text); }

// The name of the menu's current platform; an empty string when the menu gives no name (null) for
// that index.
std::string platformName(BootMenu& menu) {
    const char16_t* name = menu.platformName(menu.currentPlatformIndex());
    return name != nullptr ? host::toUtf8(name) : "";
}

// Flags print as their raw unsigned values rather than as words; the cpu and machine codes follow
// the platform name as 8-digit hex.
void printText(BootMenu& menu, const PageControls& c) {
    const Preferences& p = menu.preferences;
    std::printf("kernelDirectory     %s\n", utf8(c.directory).c_str());
    std::printf("kernelName          %s\n", utf8(c.kernelName).c_str());
    std::printf("platform            %s (cpu=0x%08x machine=0x%08x)\n", platformName(menu).c_str(), p.cpuCode,
                p.machineCode);
    std::printf("rootDevice          %s\n", rootDevices[c.rootDevice]);
    std::printf("rootImageName       %s\n", utf8(c.rootImageName).c_str());
    std::printf("serialConsole %u  verbose %u  singleUser %u  askName %u  kernelDebugger %u\n", c.serialConsole,
                c.verbose, c.singleUser, c.askName, c.kernelDebugger);
    std::printf("serialSpeed         %s\n", utf8(c.serialSpeed).c_str());
    std::printf("autoBootSeconds     %d\n", p.autoBootSeconds);
    std::printf("reverseVideo %u  pauseBeforeBoot %u  loadDebugInfo %u  safetyMessage %u\n", c.reverseVideo,
                c.pauseBeforeBoot, c.loadDebugInfo, c.safetyMessage);
    std::printf("extraKernelOptions  \"%s\"\n", utf8(c.extraKernelOptions).c_str());
}

/// The speed the Option page's combo shows, which is always one of its decimal entries.
std::int64_t speedOf(const std::u16string& entry) {
    // from_chars reads the leading decimal digits and stops at the first other character, so
    // "115200" gives 115200; an entry that does not start with a digit leaves `speed` at 0.
    std::string narrow = utf8(entry);
    std::int64_t speed = 0;
    std::from_chars(narrow.data(), narrow.data() + narrow.size(), speed);
    return speed;
}

// Holds the same fields as printText, but the cpu and machine codes are separate numbers, each
// flag is true for any nonzero control, and the serial speed is a number, not text.
void printJson(BootMenu& menu, const PageControls& c) {
    const Preferences& p = menu.preferences;
    JsonObject settings;
    settings.text("kernelDirectory", utf8(c.directory))
        .text("kernelName", utf8(c.kernelName))
        .text("platform", platformName(menu))
        .number("cpuCode", p.cpuCode)
        .number("machineCode", p.machineCode)
        .text("rootDevice", rootDevices[c.rootDevice])
        .text("rootImageName", utf8(c.rootImageName))
        .flag("serialConsole", c.serialConsole != 0)
        .flag("verbose", c.verbose != 0)
        .flag("singleUser", c.singleUser != 0)
        .flag("askName", c.askName != 0)
        .flag("kernelDebugger", c.kernelDebugger != 0)
        .number("serialSpeed", speedOf(c.serialSpeed))
        .number("autoBootSeconds", p.autoBootSeconds)
        .flag("reverseVideo", c.reverseVideo != 0)
        .flag("pauseBeforeBoot", c.pauseBeforeBoot != 0)
        .flag("loadDebugInfo", c.loadDebugInfo != 0)
        .flag("safetyMessage", c.safetyMessage != 0)
        .text("extraKernelOptions", utf8(c.extraKernelOptions));
    std::printf("%s\n", settings.str().c_str());
}

}  // namespace

void showSettings(BootMenu& menu, bool json) {
    // Building the pages fills `pages.controls` as the real pages would from the menu's settings.
    HeadlessPages pages(menu);
    if (json) {
        printJson(menu, pages.controls);
    } else {
        printText(menu, pages.controls);
    }
}

namespace {

class Settings final : public Command {
public:
    Settings()
        : Command("settings", "show the settings the pages would show",
                  "Without a settings file on the card, or without a card, the platform is the machine's.\n"
                  "Examples (in the build tree's demo folder):\n"
                  "  tembrel settings --storage storage\n"
                  "  tembrel settings --machine ws003sh\n") {}

    void addOptions(CLI::App& command, frontend::MachineChoice& machine) override {
        addMachineOptions(command, machine, {frontend::OptionCommands::all, frontend::OptionCommands::machine});
        addJsonFlag(command, json);
    }
    // Reports only by printing, so it always returns 0.
    int run() override {
        showSettings(menuOnMachine(), json);
        return 0;
    }

private:
    // Bound to the flag that addJsonFlag adds, so it is set when the options are parsed, before
    // run() reads it.
    bool json = false;
};

}  // namespace

std::unique_ptr<Command> settingsCommand() { return std::make_unique<Settings>(); }
