/*
 * Runs a boot under a temporary onLeave callback that throws, so that leaving the platform unwinds
 * the boot's frames to here and the recorded switch is returned; the earlier callback is restored
 * afterwards.
 */
#include "sandbox/processor/BootHarness.h"

#include "sandbox/machine/Machine.h"

namespace sandbox {

namespace {

/// Carries the machine from the switch back to runUntilSwitch.
struct LeftPlatform {};

}  // namespace

std::optional<SwitchRecord> runUntilSwitch(const std::function<void()>& boot) {
    Machine& m = machine();
    // Cleared first so the result can only be a switch made during this boot.
    m.traces.platformLeft.reset();
    std::function<void(const SwitchRecord&)> previous = std::move(m.callbacks.onLeave);
    m.callbacks.onLeave = [](const SwitchRecord&) { throw LeftPlatform{}; };
    std::optional<SwitchRecord> left;
    try {
        boot();
    } catch (const LeftPlatform&) {
        left = m.traces.platformLeft;
    }
    m.callbacks.onLeave = std::move(previous);
    return left;
}

}  // namespace sandbox
