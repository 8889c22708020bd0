/*
 * Keeps the one process-wide boot controller and the base steps of a boot attempt. instance()
 * builds the ARM controller on first use, and install() points the BootMenu's boot hook at the
 * boot sequence before swapping controllers. setup() reads the Preferences and create() installs
 * the console and builds the file manager. attachLoader() then probes the opened kernel file
 * through that file manager, so create() must succeed first.
 */
#include "boot/BootController.h"

#include <new>

#include "arch/Architecture.h"
#include "boot/ArmBootController.h"
#include "boot/AttemptInputs.h"
#include "boot/BootMenu.h"
#include "boot/BootSequence.h"
#include "console/Console.h"
#include "console/HardwareConsole.h"
#include "file/GzipFileManager.h"
#include "load/Loader.h"
#include "memory/MemoryManager.h"

namespace {
std::unique_ptr<BootController> current;
}  // namespace

BootController::BootController() : console(Console::instance()) {}

BootController::~BootController() {
    releaseComponents();
    HardwareConsole::destroyInstance();
}

// Each slot is emptied as its component goes, so that nothing destroyed later (the
// hardware console) reaches a component that is gone.
void BootController::releaseComponents() {
    memoryManager.reset();
    architecture.reset();
    fileManager.reset();
    loader.reset();
}

BootController* BootController::instance() {
    // If the allocation fails, install() receives an empty pointer, `current` stays empty and null
    // is returned; the next call tries again.
    if (!current) install(std::unique_ptr<BootController>(new (std::nothrow) ArmBootController()));
    return current.get();
}

BootController* BootController::install(std::unique_ptr<BootController> controller) {
    BootMenu::instance()->setBootHook([](std::uint32_t) { runBootSequence(); }, 0);
    // Move-assigning destroys any earlier controller, and its destructor also destroys the
    // process's hardware console.
    current = std::move(controller);
    return current.get();
}

bool BootController::setup() { return readSettings(BootMenu::instance()->preferences); }

bool BootController::create() {
    Console::setInstance(console);
    fileManager = new (std::nothrow) GzipFileManager(&console, fileSourceKind);
    if (fileManager == nullptr) return false;
    fileManager->debugLevel = fileDebug;
    return true;
}

bool BootController::attachLoader() {
    loader.reset();
    const KernelFormat* format = probeKernelFormat(*fileManager, formats);
    // Only formats.front() is taken here, so an empty table leaves the file unknown even when any
    // file may be read.
    if (format == nullptr && readsAnyFileAsFirstFormat && !formats.empty()) format = formats.front();
    if (format == nullptr) {
        console->print(u"unknown file format.\n");
        return false;
    }
    BootMenu& menu = *BootMenu::instance();
    const facts::ProcessorFacts* processor = facts::processorWithCode(architectureCode);
    // A code with no processor facts falls back to the SA-11x0 family's destination rule.
    DestinationRule destinations =
        facts::familyFacts(processor != nullptr ? processor->family : facts::Family::sa11x0).destination;
    AttemptInputs inputs(menu.preferences, architecture.address(), &console);
    loader = format->make({&console, memoryManager.address(), menu, destinations, inputs});
    return loader != nullptr;
}

void BootController::destroyInstance() { current.reset(); }
