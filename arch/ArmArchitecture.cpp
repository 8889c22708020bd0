/*
 * Holds the steps both ARM back ends share. systemInfo dumps privileged registers, masking
 * interrupts in between and switching kernel mode on and back again. initMachine starts the memory
 * manager, registers every bank of the family and sets the cache-clean size. installLoader and
 * prepareJump each take a page from the back of the pool. installLoader must run first: the
 * loaderPhysical it records is what prepareJump hands to checkWalk.
 */
#include "arch/ArmArchitecture.h"

#include <cstring>

#include "arch/ArmPrimitives.h"
#include "console/Console.h"
#include "memory/MemoryManager.h"
#include "memory/StagingObserver.h"
#include "platform/processor.h"

namespace {

// The processor mode is the low five bits of CPSR; System mode's value fills all five.
constexpr std::uint32_t modeMask = 0x1F;
constexpr std::uint32_t systemMode = 0x1F;

}  // namespace

ArmArchitecture::ArmArchitecture(Console* const* console, MemoryManager* const* memoryManager, UserNotice& notices,
                                  HandoverSource& handover)
    : Architecture(console, memoryManager, notices, handover) {
    (*console)->print(u"ARM architecture.\n");
}

void ArmArchitecture::systemInfo() {
    Architecture::systemInfo();
    // The previous kernel mode is kept so that the end of the dump restores it rather than forcing
    // it off.
    savedKernelMode = platform::setKernelMode(true);
    disableInterrupts();
    Console& out = **console;
    // A wrong mode is only reported; the registers are dumped anyway.
    if ((readCpsr() & modeMask) != systemMode) out.print(u"can't change to System mode\n");
    out.print(u"Reg0 :%08x\n", readCp15Id());
    out.print(u"Reg1 :%08x\n", readCp15Control());
    out.print(u"Reg2 :%08x\n", readCp15TranslationTableBase());
    out.print(u"Reg3 :%08x\n", readCp15DomainAccess());
    out.print(u"Reg5 :%08x\n", readCp15FaultStatus());
    out.print(u"Reg6 :%08x\n", readCp15FaultAddress());
    out.print(u"Reg13:%08x\n", readCp15ProcessId());
    out.print(u"Reg14:%08x\n", readCp15Register14());
    out.print(u"CPSR :%08x\n", readCpsr());
    enableInterrupts();
    platform::setKernelMode(savedKernelMode);
}

bool ArmArchitecture::initMachine(const facts::FamilyFacts& family) {
    MemoryManager& memory = **memoryManager;
    if (!memory.init()) {
        (*console)->print(u"can't initialize memory manager.\n");
        return false;
    }
    // Every bank the family can have is registered, populated or not.
    for (const facts::DramBank& bank : family.banks) memory.addBank(bank.start, bank.size);
    // The extern global that cleanDataCache reads, so it must be set before any jump cleans the
    // cache.
    dataCacheSize = family.dataCacheSize;
    (*console)->print(u"D-cache size = %d\n", dataCacheSize);
    return true;
}

bool ArmArchitecture::installLoader(std::span<const std::uint8_t> block) {
    MemoryManager& memory = **memoryManager;
    auto size = static_cast<std::uint32_t>(block.size());
    // The whole block must fit the single page it is copied into.
    if (size > memory.pageSize()) {
        (*console)->print(u"2nd bootloader size(%dbyte) is larger than page size(%d).\n", size, memory.pageSize());
        return false;
    }
    void* page = nullptr;
    // takeLastPage also records loaderPhysical, which the walk check and the flat jump use later.
    if (!memory.takeLastPage(page, loaderPhysical)) {
        (*console)->print(u"can't get page for 2nd loader.\n");
        return false;
    }
    (*console)->print(u"2nd bootloader vaddr=0x%08x paddr=0x%08x\n", reinterpret_cast<std::uintptr_t>(page), loaderPhysical);
    reportStaging([&](StagingObserver& o) { o.pageUsed(StagingObserver::Page::loader, loaderPhysical); });
    std::memcpy(page, block.data(), size);
    (*console)->print(u"2nd bootloader copy done.\n");
    return true;
}

bool ArmArchitecture::prepareJump(std::uint32_t bootPage, std::uint32_t tagChain, DestinationRule rule,
                                  std::uint32_t& stackPointer) {
    // setupBootInfo has said why it has no page.
    if (bootPage == noAddress) return false;
    MemoryManager& memory = **memoryManager;
    void* page = nullptr;
    std::uint32_t physical = 0;
    if (!memory.takeLastPage(page, physical)) {
        (*console)->print(u"can't get page for 2nd bootloader stack.\n");
        return false;
    }
    // The stack pointer is one past the page's end, e.g. page 0xC0FFF000 with 0x1000-byte pages
    // gives 0xC1000000.
    stackPointer = physical + memory.pageSize();
    reportStaging([&](StagingObserver& o) { o.pageUsed(StagingObserver::Page::stack, physical); });
    (*console)->print(u"sp for bootloader = %08x + %08x = %08x\n", physical, memory.pageSize(), stackPointer);
    // The hand-over page, loader page and stack top are checked against the tag chain under the
    // family's destination rule.
    return checkWalk(console, memory, tagChain, {bootPage, loaderPhysical, stackPointer}, rule);
}
