// Serial port 3 of the SA-11x0, the UART that a direct-hardware console and a kernel
// write to on StrongARM machines. Transmitted bytes go to the sink; nothing is ever
// received.
#pragma once

#include <cstdint>

#include "sandbox/devices/DeviceModel.h"
#include "sandbox/devices/RegisterFile.h"

namespace sandbox {

/// Serial port 3 of the SA-11x0 (UTCR0-3, UTDR, UTSR0-1). The transmitter runs while
/// UTCR3 enables it.
class Sa11x0UartModel : public DeviceModel {
public:
    static constexpr std::uint32_t base = 0x80050000;
    static constexpr std::uint32_t windowBytes = 0x1000;

    explicit Sa11x0UartModel(SerialSink sink) : sink(std::move(sink)) {}
    std::uint32_t readRegister(std::uint32_t offset, unsigned width) override;
    void writeRegister(std::uint32_t offset, std::uint32_t value, unsigned width) override;

private:
    SerialSink sink;
    RegisterFile registers;
};

}  // namespace sandbox
