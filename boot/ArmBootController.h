// The boot controller of ARM machines: processor back end, page-locking memory
// manager and console for each attempt.
#pragma once

#include "boot/BootController.h"

class HardwareConsole;
class PhysicalMapper;

class ArmBootController : public BootController {
public:
    ~ArmBootController() override = default;

    /// The process's hardware console for the back end `code`: the one made earlier
    /// when it drives the same UART, else a new one (none for a back end without one)
    /// that maps through `mapper`, which replaces it. `speed` is the serial speed for
    /// this and later opens.
    static HardwareConsole* hardwareConsoleFor(std::uint32_t code, PhysicalMapper& mapper, std::uint32_t speed);

    [[nodiscard]] bool create() override;
    [[nodiscard]] bool setup() override;

private:
    /// The console for this attempt: the hardware console when asked for and it opens,
    /// else the window console.
    void chooseConsole();
};
