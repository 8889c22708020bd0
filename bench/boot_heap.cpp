// The most heap the boot loader holds at once in a boot up to the switch, beside the
// page pool: the real boot controller and Parts on a sandbox machine, whose heap
// counts every block the boot loader takes.
//
// Usage: bench_boot_heap MACHINE STORAGE KERNEL. STORAGE is the object store's root,
// whose "Storage Card" folder holds KERNEL. Prints the bytes to standard output, and
// the Console to standard error when the boot does not reach the switch.
#include <cstdio>
#include <string>

#include "boot/BootController.h"
#include "boot/BootMenu.h"
#include "console/Console.h"
#include "host/CodePage.h"
#include "sandbox/machine/Machine.h"
#include "sandbox/processor/BootHarness.h"

namespace {

class TranscriptPage : public ConsolePageLink {
public:
    void print(const char16_t* text, bool) override { transcript += text; }
    std::u16string transcript;
};

}  // namespace

int main(int argc, char** argv) {
    const sandbox::MachineProfile* profile = argc == 4 ? sandbox::findProfile(argv[1]) : nullptr;
    if (profile == nullptr) {
        std::fprintf(stderr, "usage: bench_boot_heap MACHINE STORAGE KERNEL\n");
        return 2;
    }
    sandbox::Machine& machine = sandbox::resetMachine(*profile);
    machine.storageRoot = argv[2];
    machine.storageCards = {"Storage Card"};

    BootMenu& menu = *BootMenu::instance();
    TranscriptPage page;
    menu.consoleTab = &page;
    for (std::int32_t i = 0; menu.platformName(i) != nullptr; ++i) {
        if (std::u16string_view(menu.platformName(i)) == profile->name) menu.selectPlatform(i);
    }
    setRecordText(menu.preferences.kernelDirectory, u"\\Storage Card\\");
    setRecordText(menu.preferences.kernelName, host::fromUtf8(argv[3]).c_str());
    Console::instance();
    BootController::instance();
    bool left = sandbox::runUntilSwitch([&menu] { menu.boot(); }).has_value();
    menu.consoleTab = nullptr;
    if (!left) {
        std::fprintf(stderr, "bench_boot_heap: the boot did not reach the switch:\n%s", host::toUtf8(page.transcript).c_str());
        return 1;
    }
    std::printf("%zu\n", machine.heap.peak());
    return 0;
}
