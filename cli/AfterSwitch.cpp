#include "cli/AfterSwitch.h"

#include <cstdio>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <random>

#include "arch/BootInfo.h"
#include "memory/DestinationRule.h"

#include "sandbox/export/QemuRun.h"
#include "sandbox/export/Snapshot.h"
#include "sandbox/machine/Preflight.h"
#include "sandbox/processor/MachineExecution.h"

namespace {

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

/// A file in the host's temporary folder, removed with this object.
struct ScratchFile {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("tembrel-snapshot-" + std::to_string(std::random_device{}()) + "-" +
                                  std::to_string(std::random_device{}()) + ".elf");
    ScratchFile() = default;
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

void showSwitch(const sandbox::SwitchRecord& record, Terminal& terminal) {
    terminal.show("left the platform: hand-over " + hex(record.handoverBlock()) + ", tag chain " +
                  hex(record.tagChain()) + ", stack " + hex(record.stackPointer()) + ", loader " +
                  hex(record.loader()) + "\n");
}

void showKernelEntry(const sandbox::KernelEntry& entry, Terminal& terminal) {
    terminal.show("kernel entered at " + hex(entry.entry) + ": r0 " + hex(entry.r0) + ", r1 " + hex(entry.r1) +
                  ", r2 " + hex(entry.r2) + ", sp " + hex(entry.sp) + " (" +
                  std::to_string(entry.loaderInstructions) + " loader instructions)\n");
}

/// How to attach a debugger to QEMU's GDB server with the kernel's own symbols, and
/// on PXA2x0 where the destination rule puts the kernel's code.
void showDebuggerHelp(const sandbox::SwitchRecord& record, int port, Terminal& terminal) {
    sandbox::Machine& machine = sandbox::machine();
    terminal.show("QEMU waits at the snapshot's first instruction, before the 2nd bootloader copies anything.\n"
                  "Attach with the kernel's symbols (KERNEL.elf: the uncompressed kernel):\n"
                  "  gdb-multiarch KERNEL.elf -ex 'target remote :" + std::to_string(port) + "'\n");
    DestinationRule rule = sandbox::destinationRule(machine.profile);
    if (rule != DestinationRule::firstSdramBank) return;
    std::uint32_t entry = machine.frames.readWord(record.handoverBlock() + offsetof(HandoverBlock, entry)).value_or(0);
    std::uint32_t runs = walkDestination(rule, entry);
    terminal.show("On PXA2x0 the 2nd bootloader writes every range to its low 24 bits in the bank at 0xa0000000:\n"
                  "the kernel's entry " + hex(entry) + " runs at " + hex(runs) + ".");
    if (runs == entry) {
        terminal.show(" Its symbols stand as linked.\n");
        return;
    }
    char offset[16];
    std::snprintf(offset, sizeof offset, "-0x%x", entry - runs);
    if (runs > entry) std::snprintf(offset, sizeof offset, "0x%x", runs - entry);
    terminal.show(" Load its symbols moved there:\n  gdb-multiarch -ex 'symbol-file KERNEL.elf -o " +
                  std::string(offset) + "' -ex 'target remote :" + std::to_string(port) + "'\n");
}

/// Boots the snapshot in QEMU's model of the machine; the exit code as afterSwitch's.
int runInQemu(const sandbox::SwitchRecord& record, const sandbox::SnapshotInfo& info, const std::string& snapshot,
              int gdbPort, Terminal& terminal) {
    std::optional<int> port;
    // Held for a debugger, QEMU runs as long as the person at it needs.
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
    if (gdbPort != 0) {
        port = gdbPort;
        timeout = std::chrono::hours(24);
        showDebuggerHelp(record, gdbPort, terminal);
    }
    sandbox::QemuReport report = sandbox::runSnapshotInQemu(sandbox::machine().profile, info, snapshot, timeout, port);
    if (!report.ran) {
        terminal.complain("QEMU did not run: " + report.detail + "\n");
        return 1;
    }
    if (!report.serialOutput.empty()) {
        terminal.show("--- kernel UART (QEMU) ---\n");
        terminal.showKernelOutput(report.serialOutput + "\n");
        terminal.show("---\n");
    }
    if (!report.exitStatus) {
        terminal.complain("QEMU stopped without the kernel's status: " + report.detail + "\n");
        return 1;
    }
    terminal.show("kernel exited with status " + std::to_string(*report.exitStatus) + "\n");
    return *report.exitStatus;
}

}  // namespace

int afterSwitch(const sandbox::SwitchRecord& record, const AfterSwitchChoice& choice, Terminal& terminal) {
    showSwitch(record, terminal);
    sandbox::Machine& machine = sandbox::machine();
    terminal.complain(sandbox::installedRamWarning(machine, record));
    std::string snapshot = choice.snapshot;
    std::optional<ScratchFile> scratch;
    if (snapshot.empty() && choice.qemu) {
        // QEMU needs a file; a kernel booted from the host, without a card, leaves none.
        if (machine.storageRoot.empty()) scratch.emplace();
        snapshot = scratch ? scratch->path.string() : (machine.storageRoot / "snapshot.elf").string();
    }
    sandbox::SnapshotInfo info{};
    if (!snapshot.empty()) {
        std::string error;
        if (!sandbox::writeSnapshot(machine, record, snapshot, info, error)) {
            terminal.complain("can't write the snapshot: " + error + "\n");
            return 1;
        }
        terminal.show("snapshot written to " + snapshot + (scratch ? " (for this run; --snapshot FILE keeps it)\n" : "\n"));
    }
    if (choice.qemu) return runInQemu(record, info, snapshot, choice.gdbPort, terminal);
    if (choice.executor == "none") return 0;

    std::size_t uartBefore = machine.peripherals.serialOutput.size();
    sandbox::ExecutorOptions options;
    options.runKernel = true;
    options.instructionLimit = choice.instructionLimit;
    sandbox::ExecutionReport report = sandbox::runAfterSwitch(machine, record, options);
    if (report.kernelEntry) showKernelEntry(*report.kernelEntry, terminal);
    std::string uart = machine.peripherals.serialOutput.substr(uartBefore);
    if (!uart.empty()) {
        terminal.show("--- kernel UART ---\n");
        terminal.showKernelOutput(uart + (uart.back() == '\n' ? "" : "\n"));
        terminal.show("---\n");
    }
    terminal.showKernelOutput(report.semihosting.output);
    switch (report.outcome) {
        case sandbox::ExecutionReport::Outcome::kernelExited: {
            int status = report.semihosting.exitStatus.value_or(0);
            terminal.show("kernel exited with status " + std::to_string(status) + "\n");
            return status;
        }
        case sandbox::ExecutionReport::Outcome::kernelEntered: return 0;
        case sandbox::ExecutionReport::Outcome::stopped: break;
    }
    terminal.complain("the run stopped: " + report.detail + "\n");
    return 1;
}
