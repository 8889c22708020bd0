// One boot attempt, from the serial banner to the jump into the kernel: one driver
// that a caller stops where it wants. A look at a kernel and a boot share every step
// up to where the look stops.
#pragma once

#include <cstdint>

class BootController;
class BootMenu;

/// The build number printed at every attempt and shown in the window title.
inline constexpr std::int32_t buildNumber = 15;

/// Where an attempt stops.
enum class AttemptStop : std::uint8_t {
    /// The kernel and the image staged, the chain ended and the hand-over page filled.
    afterStaging,
    /// The last question asked and the platform left; only a failure comes back.
    atJump,
};

/// One attempt with the controller's components. Each run goes on from where the last
/// one stopped.
class Attempt {
public:
    /// `look`: a look at a file rather than a boot, which prints no banner and reads a
    /// file no format claims as the first format, so that its checks say what is wrong.
    Attempt(BootMenu& menu, BootController* controller, bool look = false);

    /// Runs the steps not yet run, up to `stop`. Returns the failing step's message
    /// (the same again once failed), or null when the attempt reached the stop. A
    /// successful jump never returns.
    [[nodiscard]] const char16_t* runTo(AttemptStop stop);

private:
    enum class Reached : std::uint8_t { nothing, staged };

    /// The controller's setup and components, with the banner; then the staging.
    [[nodiscard]] const char16_t* stage();
    /// Asks the last question when the Preferences want it, then leaves the platform.
    [[nodiscard]] const char16_t* handOver();

    BootMenu& menu;
    BootController* controller;
    bool look;
    Reached reached = Reached::nothing;
    const char16_t* failure = nullptr;
    /// The hand-over page's physical address, once staged.
    std::uint32_t bootPage = 0;
};

/// Carries out one boot attempt with the process-wide BootController. Returns only
/// when the attempt failed, after one "BOOT FAILED" box and a progress reset.
void runBootSequence();
