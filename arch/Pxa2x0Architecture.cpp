/*
 * Binds the shared ARM steps to the PXA2x0 facts, loader block and flat jump. init registers the
 * banks and sets the 65536-byte clean size, then dumps the peripherals. jump checks the walk
 * first, then cleans the cache and enters the flat jump in kernel mode. describeRam reads MDCNFG
 * at the PXA2x0 address.
 */
#include "arch/Pxa2x0Architecture.h"

#include "arch/ArmPrimitives.h"
#include "arch/MachineFacts.h"
#include "arch/MemoryConfiguration.h"
#include "console/Console.h"
#include "memory/FlatJump_pxa2x0.h"
#include "memory/SecondStageLoader.h"
#include "platform/processor.h"

Pxa2x0Architecture::Pxa2x0Architecture(Console* const* console, MemoryManager* const* memoryManager, UserNotice& notices,
                                        HandoverSource& handover)
    : ArmArchitecture(console, memoryManager, notices, handover) {
    (*console)->print(u"PXA-2x0 CPU.\n");
}

bool Pxa2x0Architecture::init() {
    if (!initMachine(facts::pxa2x0Facts)) return false;
    (*console)->print(u"Dump peripheral registers.\n");
    dumpPeripheralRegisters();
    return true;
}

bool Pxa2x0Architecture::setupLoader() { return installLoader(pxa2x0LoaderBlock()); }

void Pxa2x0Architecture::jump(std::uint32_t bootPage, std::uint32_t tagChain) {
    std::uint32_t stackPointer = 0;
    // A refused jump has printed its reason; nothing is cleaned or entered.
    if (!prepareJump(bootPage, tagChain, facts::pxa2x0Facts.destination, stackPointer)) return;
    // Reads dataCacheSize bytes of the clean area, the size init set from pxa2x0Facts.
    cleanDataCache();
    platform::setKernelMode(true);
    FlatJump_pxa2x0(bootPage, tagChain, stackPointer, loaderPhysical);
    // Reached only when the platform could not be left; kernel mode is switched off, not restored
    // to any saved value.
    platform::setKernelMode(false);
    (*console)->print(u"Return from FlatJump_pxa2x0.\n");
}

bool Pxa2x0Architecture::describeRam(LinuxBoot& boot) {
    return describeRamFrom(facts::pxa2x0Facts, mdcnfg::pxa2x0Address, mdcnfg::pxa2x0BankBytes, boot);
}
