// Consoles that write the UART's registers directly, a byte at a time with busy
// waiting, so that they work with interrupts masked and without the platform's driver.
#pragma once

#include <cstdint>

#include "console/PhysicalMapper.h"
#include "console/SerialConsole.h"

class HardwareConsole : public SerialConsole {
public:
    /// The process's hardware console; null when none was installed.
    static HardwareConsole* instance();
    /// Makes `console` (which may be null) the process's hardware console and takes
    /// ownership; the earlier one is destroyed.
    static void install(HardwareConsole* console);
    static void destroyInstance();

    ~HardwareConsole() override;

    /// The physical address of the UART's registers.
    std::uint32_t uartAddress() const { return registerBase; }

protected:
    /// `mapper` outlives the console.
    HardwareConsole(PhysicalMapper& mapper, std::uint32_t speed, std::uint32_t physical, std::uint32_t length)
        : SerialConsole(speed), mapper(mapper), registerBase(physical), registerLength(length) {}

    /// Status reads a wait on the UART makes before it gives up. A character takes
    /// about 1 ms at 9600 bits per second, and the driver's banner may still be in the
    /// FIFO at the first one; this covers 100 ms at 50 ns a read, quicker than any
    /// of these processors reads a peripheral register.
    static constexpr std::uint32_t pollLimit = 2'000'000;

    /// Sends the message: 8-bit text, a carriage return before every line feed. While
    /// the UART does not send, the message goes to the window instead.
    void emit() override;
    /// Sends one 8-bit character; false when the UART never became ready for it.
    [[nodiscard]] virtual bool putChar(char c) = 0;

    /// Maps the UART registers anew, releasing an earlier mapping first, and stops
    /// sending until startSending(). False, with the mapper's message, when they
    /// cannot be mapped.
    [[nodiscard]] bool mapRegisters();
    /// The last step of open(): waits until the status register at `offset` shows
    /// `wanted` under `mask`. Then the console sends; otherwise it says so on the window
    /// and does not open.
    [[nodiscard]] bool startSending(std::uint32_t offset, std::uint8_t mask, std::uint8_t wanted);
    /// Reads the status register at `offset` until its bits under `mask` are
    /// `wanted`, at most pollLimit times; false when they never were. A UART that is
    /// not there, or never ready, must not hold the boot for ever.
    [[nodiscard]] bool waitFor(std::uint32_t offset, std::uint8_t mask, std::uint8_t wanted) const;
    std::uint8_t readRegister(std::uint32_t offset) const;
    void writeRegister(std::uint32_t offset, std::uint8_t value);

    PhysicalMapper& mapper;
    /// The UART's registers while they are mapped.
    PhysicalWindow registers;

private:
    /// Releases the register mapping.
    void releaseRegisters();
    /// Tells the window that the UART is not ready, through the window console, so
    /// that `buffer` keeps the message.
    void sayNotReady(bool fallingBack) const;

    std::uint32_t registerBase;
    std::uint32_t registerLength;
    /// True from an open() that found the UART ready until a wait gives up.
    bool sending = false;
};
