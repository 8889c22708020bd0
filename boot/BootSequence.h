// One boot attempt, from the serial banner to the jump into the kernel, in two parts
// that a look at a kernel can share: the staging and the hand-over.
#pragma once

#include <cstdint>

class BootController;
class BootMenu;

/// The build number printed at every attempt and shown in the window title.
inline constexpr std::int32_t buildNumber = 15;

/// How a part of an attempt ended: the stage's message when it failed (null when it
/// went on), and whether the file manager's open file is closed before the report.
struct BootStep {
    const char16_t* failure = nullptr;
    bool closeFirst = false;

    bool failed() const { return failure != nullptr; }
};

/// With the controller's components: prepares the machine, stages the kernel and the
/// image, and fills the hand-over page, whose physical address goes to `bootPage`.
BootStep stageKernel(BootMenu& menu, BootController& controller, std::uint32_t& bootPage);

/// Asks the last question when the Preferences want it, then leaves the platform.
/// Returns only as a failure: a successful jump never comes back.
BootStep handOver(BootMenu& menu, BootController& controller, std::uint32_t bootPage);

/// Carries out one boot attempt with the process-wide BootController. Returns only
/// when the attempt failed, after one "BOOT FAILED" box and a progress reset.
void runBootSequence();
