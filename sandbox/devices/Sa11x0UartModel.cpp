#include "sandbox/devices/Sa11x0UartModel.h"

namespace sandbox {

namespace {

// SA-11x0 serial port registers.
constexpr std::uint32_t utcr3 = 0x0C, utdr = 0x14, utsr0 = 0x1C, utsr1 = 0x20;
constexpr std::uint32_t transmitEnable = 0x02;  // UTCR3 TXE
constexpr std::uint32_t transmitFifoServiceRequest = 0x01;  // UTSR0 TFS
constexpr std::uint32_t transmitFifoNotFull = 0x04;         // UTSR1 TNF

}  // namespace

std::uint32_t Sa11x0UartModel::readRegister(std::uint32_t offset, unsigned width) {
    // The transmitter never fills up, and nothing arrives.
    if (offset == utsr0) return transmitFifoServiceRequest;
    if (offset == utsr1) return transmitFifoNotFull;
    if (offset == utdr) return 0;
    return registers.read(offset, width);
}

void Sa11x0UartModel::writeRegister(std::uint32_t offset, std::uint32_t value, unsigned width) {
    if (offset == utdr) {
        if ((registers.get(utcr3) & transmitEnable) != 0 && sink) sink(static_cast<char>(value & 0xFF));
        return;
    }
    registers.write(offset, value, width);
}

}  // namespace sandbox
