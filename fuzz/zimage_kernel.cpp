// A Linux zImage as the boot loader stages it: the header and the size table are read,
// the initrd placed beyond the kernel's reach, and the image and the tagged list
// staged into a page pool that must stay a chain the second-stage loader can walk.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "console/Console.h"
#include "load/ZImageLoader.h"
#include "memory/LockPagesMemoryManager.h"
#include "platform/library.h"
#include "sandbox/machine/Machine.h"
#include "sandbox/processor/ChainWalk.h"
#include "tests/support/MemoryFileManager.h"

namespace {

/// Small, as for the ELF target: an image that needs more fails for want of pages.
constexpr std::uint32_t poolLimit = 0x9000;

/// Where the placement is tried: the two families' first banks and range limits.
LinuxBoot linuxBoot(bool pxa2x0) {
    LinuxBoot boot;
    boot.machineNumber = pxa2x0 ? 406 : 48;
    boot.ram[0] = pxa2x0 ? LinuxBoot::Bank{0xA0000000, 0x4000000} : LinuxBoot::Bank{0xC0000000, 0x1000000};
    boot.ramBanks = 1;
    boot.rangeLimit = pxa2x0 ? 0xA1000000 : 0xC1000000;
    std::strcpy(boot.commandLine, "console=ttySA0");
    boot.framebuffer = {640, 240, 16, 1280, 0x48200000};
    return boot;
}

struct FuzzedLoader : ZImageLoader {
    using ZImageLoader::ZImageLoader;
    using ZImageLoader::placeFileSystemImage;
};

LockPagesMemoryManager* makeManager(Console** console) {
    platform::LibraryHandle core = platform::loadLibrary(u"coredll.dll");
    auto lock = reinterpret_cast<platform::LockPagesProcedure>(platform::findProcedure(core, u"LockPages"));
    auto unlock = reinterpret_cast<platform::UnlockPagesProcedure>(platform::findProcedure(core, u"UnlockPages"));
    return new LockPagesMemoryManager(lock, unlock, console, 4096, 0);
}

void stage(FuzzedLoader& loader, FileManager*& file, MemoryManager*& pages, sandbox::Machine& machine,
           std::uint32_t initrdSize) {
    if (!loader.setFile(file)) return;
    std::uint32_t bytes = std::min(loader.memorySize(), poolLimit);
    if (!pages->allocatePages(pages->roundUpToGranule(pages->taggedSize(bytes) + 4 * pages->pageSize()))) return;
    std::uint64_t initrdAt = 0;
    (void)loader.placeFileSystemImage(initrdSize, initrdAt);
    if (!loader.load()) return;
    loader.loadEnd();
    if (!loader.succeeded()) return;
    if (!sandbox::walkChain(machine.frames, loader.tagChainStart()).sound) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static sandbox::Machine& machine = sandbox::resetMachine(*sandbox::findProfile("jornada720"));
    // The first byte of a zImage is code: here it chooses the family and the initrd's
    // size, so the same header meets both limits.
    bool pxa2x0 = size > 0 && (data[0] & 1) != 0;
    std::uint32_t initrdSize = size > 0 ? std::uint32_t{data[0]} << 16 : 0;
    Console* console = Console::instance();
    MemoryFileManager kernel(&console, std::vector<std::uint8_t>(data, data + size));
    FileManager* file = &kernel;
    MemoryManager* pages = makeManager(&console);
    FuzzedLoader loader(&console, &pages, linuxBoot(pxa2x0));
    stage(loader, file, pages, machine, initrdSize);
    delete pages;
    machine.traces.boxes.clear();
    machine.traces.debugLog.clear();
    return 0;
}
