#include "boot/ArmBootController.h"

#include <new>

#include "arch/MachineFacts.h"
#include "arch/Pxa2x0Architecture.h"
#include "arch/Sa11x0Architecture.h"
#include "boot/BootMenu.h"
#include "boot/PlatformTable.h"
#include "console/Console.h"
#include "console/Pxa2x0HardwareConsole.h"
#include "console/Sa11x0HardwareConsole.h"
#include "memory/LockPagesMemoryManager.h"

namespace {

constexpr std::uint32_t pageLocking = 1;
constexpr std::uint32_t pageSize = 4096;

/// The back end of a processor: the family's for an SA-11x0, the processor's own for
/// a PXA2x0.
constexpr std::uint32_t architectureCodeOf(const facts::ProcessorFacts& processor) {
    return processor.family == facts::Family::sa11x0 ? BootController::sa11x0 : processor.cpuCode;
}

constexpr bool isPxa2x0(std::uint32_t code) { return code == BootController::pxa250 || code == BootController::pxa270; }

Architecture* newArchitecture(std::uint32_t code, Console* const* console, MemoryManager* const* memoryManager) {
    BootMenu& menu = *BootMenu::instance();
    if (code == BootController::sa11x0) return new (std::nothrow) Sa11x0Architecture(console, memoryManager, menu, menu);
    if (isPxa2x0(code)) return new (std::nothrow) Pxa2x0Architecture(console, memoryManager, menu, menu);
    return nullptr;
}

/// The UART that the back end `code` has a console for; 0 for none.
constexpr std::uint32_t uartOf(std::uint32_t code) {
    if (code == BootController::sa11x0) return Sa11x0HardwareConsole::uart;
    return isPxa2x0(code) ? Pxa2x0HardwareConsole::uart : 0;
}

}  // namespace

HardwareConsole* ArmBootController::hardwareConsoleFor(std::uint32_t code, PhysicalMapper& mapper,
                                                      std::uint32_t speed) {
    // Kept while it drives the UART asked for: a platform corrected between two
    // attempts, or a creation that failed, gets a console of its own.
    HardwareConsole* kept = HardwareConsole::instance();
    if (kept != nullptr && kept->uartAddress() == uartOf(code)) {
        kept->setSpeed(speed);
        return kept;
    }
    HardwareConsole* made = nullptr;
    if (code == sa11x0) made = new (std::nothrow) Sa11x0HardwareConsole(mapper, speed);
    if (isPxa2x0(code)) made = new (std::nothrow) Pxa2x0HardwareConsole(mapper, speed);
    HardwareConsole::install(made);
    return made;
}

bool ArmBootController::setup() {
    const Preferences& p = BootMenu::instance()->preferences;
    PlatformId id{p.cpuCode, p.machineCode};
    const facts::ProcessorFacts* processor = nullptr;
    for (const facts::ProcessorFacts& f : facts::processors) {
        if (matchPlatform(id, {f.cpuCode, 0})) {
            processor = &f;
            break;
        }
    }
    if (processor == nullptr) return false;
    architectureCode = architectureCodeOf(*processor);
    memoryMethod = pageLocking;
    return BootController::setup();
}

bool ArmBootController::create() {
    releaseComponents();
    architecture = newArchitecture(architectureCode, &console, memoryManager.address());
    if (architecture == nullptr) {
        console->print(u"Unsupported architecture.\n");
        return false;
    }
    architecture->debug = architectureDebug;
    platform::LockPagesProcedure lock = architecture->lockPagesProcedure();
    platform::UnlockPagesProcedure unlock = architecture->unlockPagesProcedure();
    if (lock == nullptr || unlock == nullptr) {
        console->print(u"couldn't find LockPages/UnlockPages.\n");
        return false;
    }
    if (memoryMethod != pageLocking) {
        console->print(u"unsupported memory address detection method.\n");
        return false;
    }
    memoryManager = new (std::nothrow) LockPagesMemoryManager(lock, unlock, &console, pageSize, 0);
    if (memoryManager == nullptr) return false;
    memoryManager->debugLevel = memoryDebug;
    chooseConsole();
    return BootController::create();
}

void ArmBootController::chooseConsole() {
    // The window until a hardware console opens: an earlier attempt's hardware console
    // loses its registers when it opens again, so what the memory manager says of a
    // failed mapping would reach no one. A window boot after a serial one goes back to
    // the window too.
    console = Console::window();
    if (useSerialConsole == 0) return;
    HardwareConsole* serial = hardwareConsoleFor(architectureCode, registerMapper, serialSpeed);
    if (serial != nullptr && serial->open()) {
        console = serial;
        return;
    }
    console->print(u"use LCD console instead.\n");
}
