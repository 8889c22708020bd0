// The FFUART of the PXA2x0, the UART that a direct-hardware console and a kernel write
// to on XScale machines. Transmitted bytes go to the sink; nothing is ever received.
#pragma once

#include <cstdint>

#include "sandbox/devices/DeviceModel.h"
#include "sandbox/devices/RegisterFile.h"

namespace sandbox {

/// The PXA2x0 FFUART, a 16550 with registers 4 bytes apart. The unit transmits
/// while IER enables it (UUE), as on the real part.
class Pxa2x0UartModel : public DeviceModel {
public:
    static constexpr std::uint32_t base = 0x40100000;
    static constexpr std::uint32_t windowBytes = 0x1000;

    explicit Pxa2x0UartModel(SerialSink sink) : sink(std::move(sink)) {}
    /// The divisor latch, and a register as last written (LCR, MCR, FCR, IER).
    std::uint32_t divisorValue() const { return divisor; }
    std::uint32_t registerValue(std::uint32_t offset) const { return registers.get(offset); }
    std::uint32_t readRegister(std::uint32_t offset, unsigned width) override;
    void writeRegister(std::uint32_t offset, std::uint32_t value, unsigned width) override;

private:
    bool divisorLatch() const { return (registers.get(0x0C) & 0x80) != 0; }

    SerialSink sink;
    RegisterFile registers;
    std::uint32_t divisor = 0;
};

}  // namespace sandbox
