// Serial port 3 of the SA-11x0, after the platform's driver has set its speed.
#pragma once

#include "console/HardwareConsole.h"

class Sa11x0HardwareConsole : public HardwareConsole {
public:
    static constexpr std::uint32_t uart = 0x80050000;

    Sa11x0HardwareConsole(PhysicalMapper& mapper, std::uint32_t speed) : HardwareConsole(mapper, speed, uart, 256) {}

    /// Opens COM1 through the driver (speed, banner, settings line), then maps the UART
    /// and waits until it is ready to send.
    [[nodiscard]] bool open() override;

protected:
    [[nodiscard]] bool putChar(char c) override;
};
