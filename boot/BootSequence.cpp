#include "boot/BootSequence.h"

#include "arch/Architecture.h"
#include "boot/BootController.h"
#include "boot/BootMenu.h"
#include "boot/HeldFile.h"
#include "console/Console.h"
#include "console/SerialConsole.h"
#include "file/FileManager.h"
#include "load/Loader.h"
#include "memory/MemoryManager.h"
#include "memory/NoAddress.h"
#include "memory/StagingObserver.h"
#include "platform/ui.h"

namespace {

constexpr std::uint32_t unknownSize = noAddress;

bool componentsExist(const BootController& c) {
    return c.architecture != nullptr && c.memoryManager != nullptr && c.fileManager != nullptr;
}

/// The image's decompressed size in whole pages; false when it cannot be opened or
/// its size cannot be learned.
bool measureImage(BootController& c, HeldFile& file, std::uint32_t& imageBytes) {
    if (!file.open(c.fileSystemImageName)) return false;
    std::uint32_t size = c.fileManager->realSize();
    if (size == unknownSize) return false;
    imageBytes = c.memoryManager->roundUp(size);
    file.close();
    return true;
}

/// The image's size, then the kernel opened and its loader attached, and the pool for
/// both. `imageBytes` receives the image's size in whole pages.
const char16_t* openKernel(BootMenu& menu, BootController& c, HeldFile& file, std::uint32_t& imageBytes) {
    // A damaged image whose size cannot be learned is refused here, before its size
    // could wrap the memory request.
    if (c.hasFileSystemImage != 0 && !measureImage(c, file, imageBytes)) return u"Can't open file system image.\n";
    menu.progress("4");
    if (!file.open(c.kernelName)) return u"Can't open kernel image.\n";
    menu.progress("5");
    if (!c.attachLoader() || c.loader == nullptr) return u"Can't attach loader.\n";
    if (!c.loader->setFile(c.fileManager.pointer())) return u"Can't initialize loader.\n";
    menu.progress("6");

    std::uint32_t kernelBytes = c.memoryManager->roundUp(c.loader->memorySize());
    if (kernelBytes > unknownSize - imageBytes) return u"Can't allocate memory.\n";
    if (!c.architecture->allocateMemory(imageBytes + kernelBytes)) return u"Can't allocate memory.\n";
    return nullptr;
}

/// Prepares the machine, stages the kernel and the image, and fills the hand-over
/// page, whose physical address goes to `bootPage`.
const char16_t* stageKernel(BootMenu& menu, BootController& c, std::uint32_t& bootPage) {
    reportStaging([](StagingObserver& o) { o.stagingBegun(); });
    menu.progress("2");
    if (!c.architecture->init()) return u"Architecture initialize failed.\n";
    c.architecture->systemInfo();
    menu.progress("3");
    if (!c.fileManager->setRoot(c.kernelDirectory)) return u"Can't set root directory.\n";
    HeldFile file(*c.fileManager);
    std::uint32_t imageBytes = 0;
    if (const char16_t* failure = openKernel(menu, c, file, imageBytes)) return failure;
    menu.progress("7");
    if (!c.architecture->setupLoader()) return u"Can't set up loader.\n";
    menu.progress("8");
    if (!c.loader->load()) return u"Can't load kernel image to memory.\n";
    menu.progress("9");
    file.close();

    if (c.hasFileSystemImage != 0) {
        if (!file.open(c.fileSystemImageName)) return u"Can't open file system image.\n";
        if (!c.loader->loadFileSystemImage()) return u"Can't load file system image to memory.\n";
        file.close();
    }
    c.loader->loadEnd();
    bootPage = c.architecture->setupBootInfo(*c.loader);
    menu.progress("10");
    return nullptr;
}

}  // namespace

Attempt::Attempt(BootMenu& menu, BootController* controller, bool look)
    : menu(menu), controller(controller), look(look) {}

const char16_t* Attempt::runTo(AttemptStop stop) {
    if (failure == nullptr && reached == Reached::nothing) {
        failure = stage();
        if (failure == nullptr) reached = Reached::staged;
    }
    if (failure == nullptr && stop == AttemptStop::atJump) failure = handOver();
    return failure;
}

const char16_t* Attempt::stage() {
    menu.progress("0");
    if (controller == nullptr || !controller->setup()) return u"Architecture not supported.\n";
    BootController& c = *controller;
    menu.progress("1");
    if (!c.create() || !componentsExist(c)) return u"Architecture ops. not found.\n";
    c.readsAnyFileAsFirstFormat = look;
    if (!look) {
        Console* console = Console::instance();
        console->print(u"tembrel build number: %d\n", buildNumber);
        console->print(u"%s (cpu=0x%08x machine=0x%08x)\n", menu.platformName(menu.currentPlatformIndex()),
                       menu.preferences.cpuCode, menu.preferences.machineCode);
    }
    return stageKernel(menu, c, bootPage);
}

const char16_t* Attempt::handOver() {
    if (menu.preferences.pauseBeforeBoot != 0) {
        std::int32_t answer = menu.messageBox(u"Push YES to boot.", u"Last chance...",
                                              platform::boxYesNo | platform::boxIconExclamation);
        if (answer != platform::answerYes) return u"Canceled by user.\n";
        menu.redraw();
    }
    controller->architecture->jump(bootPage, controller->loader->tagChainStart());
    // The back end stopped short of the platform's end: whatever the file manager
    // still holds is given up before the failure is told.
    (void)controller->fileManager->close();
    return u"Can't jump to the kernel.\n";
}

void runBootSequence() {
    BootMenu& menu = *BootMenu::instance();
    // For the banner; without a port the attempt goes on with the window console.
    (void)SerialConsole::openPort(menu.preferences.serialSpeed);

    Attempt attempt(menu, BootController::instance());
    const char16_t* failure = attempt.runTo(AttemptStop::atJump);
    if (failure == nullptr) failure = u"Unknown error?\n";
    reportStaging([&](StagingObserver& o) { o.bootFailed(failure); });
    menu.messageBox(failure, u"BOOT FAILED", platform::boxOk | platform::boxIconStop);
    menu.progressReset();
}
