/*
 * Implements the per-test fixture. Each test's machine is reset to the named profile, and its
 * storage root points at the test's own temp folder. BootController, Console, BootMenu and the
 * remembered serial port are cleared before and after every test, so none carries over. The
 * recording classes keep whatever the boot code would have shown in the window.
 */
#include "tests/support/SandboxTest.h"

#include <filesystem>

#include "boot/BootController.h"
#include "boot/BootMenu.h"
#include "console/Console.h"
#include "console/SerialConsole.h"
#include "host/CodePage.h"
#include "host/HostDirectory.h"
#include "sandbox/machine/MachineProfile.h"

namespace {

// Throws instead of returning null, so an unknown key fails the test while it is being
// constructed.
const sandbox::MachineProfile& profileFor(std::string_view key) {
    const sandbox::MachineProfile* profile = sandbox::findProfile(key);
    if (profile == nullptr) throw std::runtime_error("unknown machine profile");
    return *profile;
}

void resetSingletons() {
    BootController::destroyInstance();
    Console::destroyInstance();
    BootMenu::destroyInstance();
    SerialConsole::forgetPort();
}

}  // namespace

void RecordingConsolePage::print(const char16_t* text, bool) {
    this->text += text;
    messages.emplace_back(text);
}

void RecordingRootWindow::progress(const char* label) { labels.emplace_back(label); }
void RecordingRootWindow::progressReset() { ++resets; }

// `machine` is declared before `storage`, so the root can only be set in the body, once the folder
// exists.
SandboxTest::SandboxTest(std::string_view profileKey) : machine(sandbox::resetMachine(profileFor(profileKey))) {
    resetSingletons();
    machine.storageRoot = storage.path();
}

SandboxTest::~SandboxTest() {
    resetSingletons();
    // Leaves the shared machine on the first profile for whatever runs next.
    sandbox::resetMachine(sandbox::machineProfiles().front());
}

void SandboxTest::addStorageCard(const std::string& name) {
    // utf8Path turns the name into a host path, so names outside ASCII become the right folder.
    std::filesystem::create_directories(storage.path() / host::utf8Path(name));
    machine.storageCards.push_back(name);
}

void SandboxTest::attachWindow() {
    BootMenu* menu = BootMenu::instance();
    menu->consoleTab = &consolePage;
    menu->rootWindow = &rootWindow;
}

std::string utf8(std::u16string_view text) { return host::toUtf8(std::u16string(text)); }
