// The back end for XScale PXA250 and PXA270 machines.
#pragma once

#include "arch/ArmArchitecture.h"

class Pxa2x0Architecture : public ArmArchitecture {
public:
    /// Prints "PXA-2x0 CPU." after the ARM layer's line.
    Pxa2x0Architecture(Console* const* console, MemoryManager* const* memoryManager, UserNotice& notices, HandoverSource& handover);

    /// Ends with the dump of the GPIO and LCD controller registers.
    [[nodiscard]] bool init() override;
    [[nodiscard]] bool setupLoader() override;
    void jump(std::uint32_t bootPage, std::uint32_t tagChain) override;
    /// From MDCNFG.
    [[nodiscard]] bool describeRam(LinuxBoot& boot) override;
    /// The GPIO registers with one line per pin, then the LCD controller registers
    /// with their fields.
    void dumpPeripheralRegisters() override;

private:
    void dumpGpio();
    void dumpLcdController();
};
