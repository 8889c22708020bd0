// The layer shared by the two ARM back ends: the System-mode register dump, the
// peripheral-dump slot, and the steps of loader set-up and jump they have in common.
#pragma once

#include <cstdint>
#include <span>

#include "arch/Architecture.h"
#include "arch/MachineFacts.h"
#include "memory/MemoryManager.h"
#include "memory/WalkCheck.h"

class ArmArchitecture : public Architecture {
public:
    /// Prints "ARM architecture.".
    ArmArchitecture(Console* const* console, MemoryManager* const* memoryManager, UserNotice& notices, HandoverSource& handover);

    /// The base description, then the processor's privileged registers, read in
    /// System mode with interrupts masked.
    void systemInfo() override;
    /// Prints the contents of peripheral registers.
    virtual void dumpPeripheralRegisters() = 0;

protected:
    /// The steps of init both back ends share: the memory manager's init, the banks
    /// and the data-cache size.
    [[nodiscard]] bool initMachine(const facts::FamilyFacts& family);
    /// Copies `block` (the loader and its neighbours) into a page taken from the back
    /// of the pool.
    [[nodiscard]] bool installLoader(std::span<const std::uint8_t> block);
    /// Takes the stack page and checks that the walk can run; false, with the reason
    /// printed, when the jump must not be made.
    [[nodiscard]] bool prepareJump(std::uint32_t bootPage, std::uint32_t tagChain, DestinationRule rule,
                                   std::uint32_t& stackPointer);

    /// Bytes of RAM a memory configuration gives a bank; 0 when it is disabled.
    using BankDecoder = std::uint64_t (*)(std::uint32_t config, unsigned bank);
    /// describeRam from the configuration register at `address`: every enabled bank,
    /// at the family's bank addresses.
    [[nodiscard]] bool describeRamFrom(const facts::FamilyFacts& family, std::uint32_t address, BankDecoder decode,
                                       LinuxBoot& boot);

    /// The thread's kernel mode before systemInfo switched it on.
    bool savedKernelMode = false;
};
