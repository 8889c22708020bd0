// The most heap the boot loader holds at once in a boot up to the switch, beside the
// page pool, for a 16 MiB gzip -6 kernel on a simulated iPAQ H3660 and for the sample
// kernel on a Jornada 720: the real boot controller and Parts on a sandbox machine,
// whose heap counts every block the boot loader takes. The content the gzip reader
// keeps decoded is spare heap held during the first pass; each boot is made again
// with no pieces kept, and the difference reported as the kept bytes' share.
//
// Usage: bench_boot_heap MAKE_KERNEL_PY SAMPLE_ELF. Prints "boot-heap KIB",
// "boot-heap-kept KIB", "boot-heap-sample KIB" and "boot-heap-sample-kept KIB"; the
// Console goes to standard error when a boot does not reach the switch.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BootOfOneRun.h"
#include "boot/BootController.h"
#include "boot/BootMenu.h"
#include "console/Console.h"
#include "console/SerialConsole.h"
#include "host/CodePage.h"
#include "sandbox/machine/Machine.h"
#include "sandbox/processor/BootHarness.h"
#include "tests/support/ReaderController.h"

namespace {

/// The peak heap of a boot of `kernel` from the card of `storage` on a fresh `machineKey`;
/// 0 when the boot did not reach the switch.
std::size_t bootHeap(const char* machineKey, const std::filesystem::path& storage, const char16_t* kernel,
                     GzipFileManager::Keeping keeping) {
    forgetBoot();
    const sandbox::MachineProfile& profile = *sandbox::findProfile(machineKey);
    sandbox::Machine& machine = sandbox::resetMachine(profile);
    machine.storageRoot = storage;
    machine.storageCards = {"Storage Card"};

    BootMenu& menu = *BootMenu::instance();
    TranscriptPage page;
    menu.consoleTab = &page;
    for (std::int32_t i = 0; menu.platformName(i) != nullptr; ++i) {
        if (std::u16string_view(menu.platformName(i)) == profile.name) menu.selectPlatform(i);
    }
    setRecordText(menu.preferences.kernelDirectory, u"\\Storage Card\\");
    setRecordText(menu.preferences.kernelName, kernel);
    Console::instance();
    GzipFileManager* reader = nullptr;
    BootController::install(std::make_unique<ReaderController>(keeping, reader));
    bool left = sandbox::runUntilSwitch([&menu] { menu.boot(); }).has_value();
    menu.consoleTab = nullptr;
    if (left) return machine.heap.peak();
    std::fprintf(stderr, "bench_boot_heap: the boot did not reach the switch:\n%s", host::toUtf8(page.transcript).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_boot_heap MAKE_KERNEL_PY SAMPLE_ELF\n");
        return 2;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "tembrel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    std::filesystem::path storage = pattern;
    std::filesystem::path card = storage / "Storage Card";
    std::filesystem::create_directories(card);
    std::string made = "python3 '" + std::string(argv[1]) + "' 16777216 | gzip -6 -n > '" + (card / "korvel.gz").string() +
                       "' && gzip -9 -n -c '" + argv[2] + "' > '" + (card / "sample.gz").string() + "'";
    if (std::system(made.c_str()) != 0) return 1;
    GzipFileManager::Keeping noPieces = GzipFileManager::keepingDefault;
    noPieces.pieceBytes = 0;
    struct Figure {
        const char* name;
        const char* machine;
        const char16_t* kernel;
    };
    const Figure figures[] = {{"boot-heap", "ipaq-h3660", u"korvel.gz"}, {"boot-heap-sample", "jornada720", u"sample.gz"}};
    int failures = 0;
    for (const Figure& figure : figures) {
        std::size_t all = bootHeap(figure.machine, storage, figure.kernel, GzipFileManager::keepingDefault);
        std::size_t unkept = bootHeap(figure.machine, storage, figure.kernel, noPieces);
        if (all == 0 || unkept == 0) {
            ++failures;
            continue;
        }
        std::fprintf(stderr, "%s: %zu bytes, %zu of them content kept decoded\n", figure.name, all, all - unkept);
        std::printf("%s %.1f\n%s-kept %.1f\n", figure.name, all / 1024.0, figure.name, (all - unkept) / 1024.0);
    }
    forgetBoot();
    std::filesystem::remove_all(storage);
    return failures == 0 ? 0 : 1;
}
