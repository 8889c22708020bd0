/*
 * Models the FFUART's registers. LCR bit 7 switches offsets 0 and 4 to the divisor latch, LSR
 * always reports the transmitter empty, and bytes written to THR reach the sink only while IER's
 * UUE bit is set.
 */
#include "sandbox/devices/Pxa2x0UartModel.h"

namespace sandbox {

namespace {

// PXA2x0 UART registers.
constexpr std::uint32_t rbrThr = 0x00, ierDlh = 0x04, lsr = 0x14;
constexpr std::uint32_t unitEnable = 0x40;                 // IER UUE
constexpr std::uint32_t transmitterEmpty = 0x60;           // LSR TDRQ and TEMT

}  // namespace

std::uint32_t Pxa2x0UartModel::readRegister(std::uint32_t offset, unsigned width) {
    if (divisorLatch() && (offset == rbrThr || offset == ierDlh)) {
        // Example: with a divisor of 0x0180, offset 0 reads 0x80 and offset 4 reads 0x01.
        return offset == rbrThr ? divisor & 0xFF : divisor >> 8;
    }
    // A driver polling LSR therefore never waits.
    if (offset == lsr) return transmitterEmpty;
    if (offset == rbrThr) return 0;
    return registers.read(offset, width);
}

void Pxa2x0UartModel::writeRegister(std::uint32_t offset, std::uint32_t value, unsigned width) {
    if (divisorLatch() && (offset == rbrThr || offset == ierDlh)) {
        std::uint32_t shift = offset == rbrThr ? 0 : 8;
        divisor = (divisor & ~(0xFFu << shift)) | (value & 0xFF) << shift;
        return;
    }
    if (offset == rbrThr) {
        // A byte written before UUE is set is dropped, not queued.
        if ((registers.get(ierDlh) & unitEnable) != 0 && sink) sink(static_cast<char>(value & 0xFF));
        return;
    }
    registers.write(offset, value, width);
}

}  // namespace sandbox
