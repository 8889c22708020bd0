/*
 * Implements the BootMenu hub, a lazily created singleton that loads its Preferences when it is
 * made. It forwards printing, page collection and progress to whichever window links are set, and
 * it shows message boxes owned by the root window. boot() first refuses platforms listed in a
 * sentinel-ended table, but only while the safety message is on. It then shows the Preferences to
 * beforeBoot and runs the stored boot hook.
 */
#include "boot/BootMenu.h"

#include <new>

#include "console/Console.h"
#include "memory/StagingObserver.h"
#include "platform/ui.h"

namespace {

BootMenu* menu = nullptr;

/// A platform the system refuses to boot, with its reason (null: the default text).
struct UnsupportedPlatform {
    std::uint32_t cpuCode;
    std::uint32_t machineCode;
    const char16_t* message;
};

// Ended by the row whose processor word is 0; no platform is refused at present.
constexpr UnsupportedPlatform unsupportedPlatforms[] = {
    {0, 0, nullptr},
};

// Walks the rows until the sentinel whose cpuCode is 0; with only the sentinel in the table, every
// lookup returns null.
const UnsupportedPlatform* findUnsupported(std::uint32_t cpuCode, std::uint32_t machineCode) {
    for (const UnsupportedPlatform* row = unsupportedPlatforms; row->cpuCode != 0; ++row) {
        if (row->cpuCode == cpuCode && row->machineCode == machineCode) return row;
    }
    return nullptr;
}

}  // namespace

BootMenu::BootMenu() {
    Console::attachWindow(this);
    if (!loadPreferences()) setDefaults();
    // Set after loading as well, so the record in memory carries the current version and size
    // whatever the card held.
    preferences.version = Preferences::currentVersion;
    preferences.recordSize = Preferences::recordBytes;
}

BootMenu::~BootMenu() { Console::attachWindow(nullptr); }

BootMenu* BootMenu::instance() {
    if (menu == nullptr) menu = new (std::nothrow) BootMenu();
    if (menu == nullptr) {
        // Everything that prints reaches the hub without testing it, so one must
        // exist even without memory for it.
        static BootMenu fallback;
        return &fallback;
    }
    return menu;
}

void BootMenu::destroyInstance() {
    delete menu;
    menu = nullptr;
}

void BootMenu::print(const char16_t* text) {
    if (consoleTab != nullptr) consoleTab->print(text, false);
}

void BootMenu::collect() {
    if (mainTab != nullptr) mainTab->collect();
    if (optionTab != nullptr) optionTab->collect();
}

void BootMenu::progress(const char* label) {
    if (rootWindow != nullptr) rootWindow->progress(label);
}

void BootMenu::progressReset() {
    if (rootWindow != nullptr) rootWindow->progressReset();
}

std::int32_t BootMenu::messageBox(const char16_t* text, const char16_t* caption, std::uint32_t style) {
    return platform::messageBox(rootWindow != nullptr ? rootWindow->handle() : nullptr, text, caption, style);
}

void BootMenu::redraw() { platform::updateWindow(rootWindow != nullptr ? rootWindow->handle() : nullptr); }

void BootMenu::warning(const char16_t* text) {
    messageBox(text, u"WARNING", platform::boxOk | platform::boxIconExclamation);
    redraw();
}

void BootMenu::information(const char16_t* text) {
    // Unlike warning(), an information box is skipped when the safety message is off.
    if (preferences.safetyMessage == 0) return;
    messageBox(text, u"Information", platform::boxOk | platform::boxIconInformation);
    redraw();
}

bool BootMenu::directoryEntry(std::int32_t index, char16_t (&out)[Preferences::textUnits]) const {
    if (index < 0 || index > userDirectoryIndex) return false;
    // Choice strings sit two resource ids apart, starting at 10004. Index 3 loads 10010, and index
    // 13 loads 10030 unless the user's saved directory is used instead.
    std::uint32_t id = 10004 + 2 * static_cast<std::uint32_t>(index);
    if (preferences.directorySaved != 0 && index == userDirectoryIndex) {
        setRecordText(out, recordText(preferences.kernelDirectory));
        return true;
    }
    // False unless loadString reports more than zero units.
    return platform::loadString(id, out, Preferences::textUnits) > 0;
}

std::int32_t BootMenu::currentDirectoryIndex() const {
    return preferences.directorySaved != 0 ? userDirectoryIndex : 0;
}

void BootMenu::setBootHook(void (*routine)(std::uint32_t), std::uint32_t argument) {
    bootHook.routine = routine;
    bootHook.argument = argument;
}

void BootMenu::boot() {
    // A refused platform is reported to the staging observers and in a stop box, and boot()
    // returns before beforeBoot and the boot hook run.
    if (preferences.safetyMessage != 0) {
        const UnsupportedPlatform* refused = findUnsupported(preferences.cpuCode, preferences.machineCode);
        if (refused != nullptr) {
            const char16_t* reason = refused->message != nullptr ? refused->message : u"Not supported yet.";
            reportStaging([&](StagingObserver& o) { o.bootFailed(reason); });
            messageBox(reason, u"BOOT FAILED", platform::boxOk | platform::boxIconStop);
            return;
        }
    }
    // Either hook may be unset; with no boot hook nothing boots and boot() just returns.
    if (beforeBoot != nullptr) beforeBoot(preferences);
    if (bootHook.routine != nullptr) bootHook.routine(bootHook.argument);
}
