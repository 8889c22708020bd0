// What the front end does once the boot loader has left the platform.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "cli/Terminal.h"
#include "sandbox/processor/SwitchRecord.h"

namespace CLI {
class App;
}

/// The bound on the emulated core's instructions when none is given.
constexpr std::uint64_t defaultInstructionLimit = 200000000;
/// The time limit of an unattended run, so that a kernel that never exits ends.
constexpr std::chrono::seconds defaultTimeLimit{60};

/// What the boot command's options ask of the run after the switch.
struct AfterSwitchChoice {
    std::string executor = "arm";  // "arm": run the loader page and the kernel; "none"
    /// Bound on the emulated core's instructions, 0 none; unset: defaultInstructionLimit.
    std::optional<std::uint64_t> instructionLimit;
    /// Bound on the kernel's run: 0 none, unset the default (none for a person at a
    /// terminal or a debugger, else defaultTimeLimit).
    std::optional<unsigned> timeLimitSeconds;
    std::string snapshot;  // write the machine as the jump left it to this ELF file
    bool qemu = false;     // boot the snapshot in qemu-system-arm instead of the core
    int gdbPort = 0;       // with qemu: hold it for a debugger on this port; 0: do not

    /// Why the options asked for contradict each other, for a usage error; empty when
    /// they do not.
    [[nodiscard]] std::string contradiction() const;
};

/// Declares the options that fill `choice` on the boot command, but --snapshot, which
/// the sandbox's table of options declares; the parse fails with the contradiction
/// when they contradict each other.
void addAfterSwitchOptions(CLI::App& command, AfterSwitchChoice& choice);

/// Reports the switch, writes the snapshot when asked, then runs the second-stage
/// loader and the kernel: in QEMU with --qemu, else on the emulated core with the arm
/// executor, showing the kernel's UART output as it comes. Returns the exit status
/// (cli/ExitStatus.h): 0 when the kernel exited with 0 or was not run.
int afterSwitch(const sandbox::SwitchRecord& record, const AfterSwitchChoice& choice, Terminal& terminal);
