/*
 * Programs the PXA2x0 full-function UART directly. open routes the pins, maps the registers, and
 * sets the line format and divisor before waiting for the transmitter. putChar writes one byte
 * between two waits on the same status bit.
 */
#include "console/Pxa2x0HardwareConsole.h"

#include "platform/devices.h"
#include "platform/memory.h"

namespace {

constexpr std::uint32_t gpioBase = 0x40E00000;
constexpr std::uint32_t gafr3Low = 0x6C;

// Several names share an offset: dll with thr, dlh with ier, and fcr with iir. Which register an
// access reaches depends on whether lcr's divisor-latch bit is set, as it is between the two lcr
// writes in open, and, for fcr and iir, on writing or reading.
constexpr std::uint32_t thr = 0x00, dll = 0x00, ier = 0x04, dlh = 0x04, iir = 0x08, fcr = 0x08;
constexpr std::uint32_t lcr = 0x0C, mcr = 0x10, lsr = 0x14;
constexpr std::uint8_t transmitRequest = 0x20;

}  // namespace

std::uint8_t Pxa2x0HardwareConsole::divisorFor(std::uint32_t speed) {
    switch (speed) {
        // Example: 921600 / 57600 = 16; an unlisted speed such as 4800 falls to 96, the divisor
        // for 9600.
        case 19200: return 48;
        case 38400: return 24;
        case 57600: return 16;
        case 115200: return 8;
        default: return 96;
    }
}

bool Pxa2x0HardwareConsole::routePins() {
    PhysicalWindow gpio = mapper.mapWindow(gpioBase, 4096, platform::pageReadWrite);
    if (!gpio) return false;
    // The read-modify-write sets only the bits under 0xF0 and keeps the other pins' settings; the
    // gpio window unmaps itself when routePins returns.
    void* gafr = gpio.at(gafr3Low);
    platform::writeRegister32(gafr, platform::readRegister32(gafr) | 0xF0);
    return true;
}

bool Pxa2x0HardwareConsole::open() {
    if (!routePins() || !mapRegisters()) return false;
    writeRegister(lcr, 0x80);
    writeRegister(dll, divisorFor(lineSpeed));
    writeRegister(dlh, 0);
    writeRegister(lcr, 0x03);
    writeRegister(mcr, 0x03);
    writeRegister(fcr, 0x00);
    writeRegister(ier, 0x40);
    return startSending(lsr, transmitRequest, transmitRequest);
}

bool Pxa2x0HardwareConsole::putChar(char c) {
    if (!waitFor(lsr, transmitRequest, transmitRequest)) return false;
    writeRegister(thr, static_cast<std::uint8_t>(c));
    if (!waitFor(lsr, transmitRequest, transmitRequest)) return false;
    readRegister(iir);
    return true;
}
