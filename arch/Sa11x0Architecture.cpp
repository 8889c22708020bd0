/*
 * Connects the generic ARM boot steps to the SA-11x0 machine facts. init and describeRam both read
 * facts::sa11x0Facts, and setupLoader installs the SA-11x0 loader block. jump hands the boot page,
 * the tag chain and a prepared stack pointer to the SA-11x0 flat-jump routine.
 */
#include "arch/Sa11x0Architecture.h"

#include "arch/ArmPrimitives.h"
#include "arch/MachineFacts.h"
#include "arch/MemoryConfiguration.h"
#include "console/Console.h"
#include "memory/SecondStageLoader.h"
#include "platform/processor.h"

Sa11x0Architecture::Sa11x0Architecture(Console* const* console, MemoryManager* const* memoryManager, UserNotice& notices,
                                        HandoverSource& handover)
    : ArmArchitecture(console, memoryManager, notices, handover) {
    (*console)->print(u"SA-11x0 CPU.\n");
}

bool Sa11x0Architecture::init() { return initMachine(facts::sa11x0Facts); }

bool Sa11x0Architecture::setupLoader() { return installLoader(sa11x0LoaderBlock()); }

void Sa11x0Architecture::jump(std::uint32_t bootPage, std::uint32_t tagChain) {
    std::uint32_t stackPointer = 0;
    // prepareJump fills stackPointer; when it fails, jump returns before cleaning the cache or
    // changing the processor mode.
    if (!prepareJump(bootPage, tagChain, facts::sa11x0Facts.destination, stackPointer)) return;
    cleanDataCache();
    platform::setKernelMode(true);
    FlatJump_sa11x0(bootPage, tagChain, stackPointer, loaderPhysical);
}

bool Sa11x0Architecture::describeRam(LinuxBoot& boot) {
    // The RAM banks are read from the MDCNFG register at its SA-1110 address, using the SA-1110
    // bank size.
    return describeRamFrom(facts::sa11x0Facts, mdcnfg::sa1110Address, mdcnfg::sa1110BankBytes, boot);
}
