// Running a snapshot on a full machine model: qemu-system-arm's collie (SA-1110) or
// mainstone (PXA270), with the kernel's UART on standard output and semihosting on,
// so that the kernel's exit ends the emulator with its status. The kernel's
// semihosting text goes to a channel of its own (descriptor 3), apart from QEMU's
// complaints on standard error.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/posix/Process.h"
#include "sandbox/export/Snapshot.h"
#include "sandbox/machine/MachineProfile.h"

namespace sandbox {

/// The QEMU machine model that stands for a profile's processor family.
struct QemuMachine {
    const char* name;           // "collie" or "mainstone"
    std::uint32_t ramStart;     // the model's RAM
    std::uint32_t ramSize;
    /// Serial devices in QEMU's order, up to the one the kernel's UART is: the
    /// SA-1110's serial port 3 is collie's third, the PXA270's FFUART mainstone's
    /// first.
    std::vector<const char*> serialsBeforeUart;
};

QemuMachine qemuMachineFor(const MachineProfile& profile);

/// The command line that boots `snapshot` on the model of `profile`. With `gdbPort`,
/// QEMU's GDB server listens on it and the core is held at the snapshot's first
/// instruction until a debugger lets it go.
std::vector<std::string> qemuCommand(const MachineProfile& profile, const std::filesystem::path& snapshot,
                                     std::optional<int> gdbPort = std::nullopt);

/// `command` as one line a POSIX shell runs as it stands: words with other than
/// plain characters in single quotes.
std::string shellLine(const std::vector<std::string>& command);

/// A QEMU command from `qemuCommand` as one shell line, its semihosting channel on
/// standard error.
std::string qemuShellLine(const std::vector<std::string>& command);

struct QemuReport {
    /// False: QEMU did not run the machine, and `detail` says why, in QEMU's own
    /// words when it gave them (a GDB port in use).
    bool ran = false;
    bool timedOut = false;
    int interruptedBy = 0;  // the signal that ended the run, as host::ProcessResult's
    /// The kernel's semihosting status: whole when `wholeStatus`, else as QEMU's
    /// exit status keeps it, its low 8 bits.
    std::optional<int> exitStatus;
    bool wholeStatus = false;
    std::string serialOutput;       // unless the watch took it
    std::string semihostingOutput;  // unless the watch took it
    std::string detail;
};

/// Boots the snapshot described by `info` in qemu-system-arm, waiting at most
/// `timeout` (none: until it ends), held for a debugger on `gdbPort` when given.
/// The snapshot's RAM must lie inside the model's. The watch is told the command
/// and gets the kernel's UART (standard output), its semihosting text (the channel)
/// and QEMU's messages as they come. `passed` are given to QEMU from
/// host::firstPassedDescriptor on (a snapshot held in memory: "/dev/fd/4").
QemuReport runSnapshotInQemu(const MachineProfile& profile, const SnapshotInfo& info,
                             const std::filesystem::path& snapshot, std::optional<std::chrono::milliseconds> timeout,
                             std::optional<int> gdbPort = std::nullopt, const host::ProcessWatch& watch = {},
                             const std::vector<int>& passed = {});

/// The qemu-system-arm on PATH, or nothing.
std::optional<std::string> findQemu();

}  // namespace sandbox
