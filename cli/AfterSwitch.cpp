/*
 * Takes over once the boot has left the platform: it shows the switch record, writes a snapshot
 * when one is asked for or QEMU needs one, then boots the snapshot in QEMU, stops, or runs the
 * loader and the kernel on the emulated core. Each path turns its ending into a process exit
 * status, complaining on failure even when quiet. LiveUart hooks the serial line for the length of
 * a run so that kernel output appears under a heading. addAfterSwitchOptions binds the
 * command-line options to an AfterSwitchChoice and rejects contradictory combinations once parsing
 * ends.
 */
#include "cli/AfterSwitch.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/ExitStatus.h"
#include "cli/HexText.h"
#include "host/posix/MemoryFile.h"
#include "host/posix/Process.h"
#include "host/posix/TerminalQuery.h"
#include "memory/DestinationRule.h"

#include "sandbox/export/QemuRun.h"
#include "sandbox/export/Snapshot.h"
#include "sandbox/machine/Preflight.h"
#include "sandbox/processor/MachineExecution.h"

namespace {

// One line of the record's four addresses, shown before anything is run.
void showSwitch(const sandbox::SwitchRecord& record, Terminal& terminal) {
    terminal.show("left the platform: hand-over " + hexAddress(record.handoverBlock()) + ", tag chain " +
                  hexAddress(record.tagChain()) + ", stack " + hexAddress(record.stackPointer()) + ", loader " +
                  hexAddress(record.loader()) + "\n");
}

void showKernelEntry(const sandbox::KernelEntry& entry, Terminal& terminal) {
    terminal.show("kernel entered at " + hexAddress(entry.entry) + ": r0 " + hexAddress(entry.r0) + ", r1 " + hexAddress(entry.r1) +
                  ", r2 " + hexAddress(entry.r2) + ", sp " + hexAddress(entry.sp) + " (" +
                  std::to_string(entry.loaderInstructions) + " loader instructions)\n");
}

/// How to attach a debugger to QEMU's GDB server with the kernel's own symbols, and
/// on PXA2x0 where the destination rule puts the kernel's code.
void showDebuggerHelp(int port, Terminal& terminal) {
    // The machine's profile decides the rule, and the staging trace gives the entry.
    sandbox::Machine& machine = sandbox::machine();
    terminal.show("QEMU waits at the snapshot's first instruction, before the 2nd bootloader copies anything.\n"
                  "Attach with the kernel's symbols (KERNEL.elf: the uncompressed kernel):\n"
                  "  gdb-multiarch KERNEL.elf -ex 'target remote :" + std::to_string(port) + "'\n");
    DestinationRule rule = sandbox::destinationRule(machine.profile);
    // Any other rule gets only the attach line.
    if (rule != DestinationRule::firstSdramBank) return;
    const auto& prepared = machine.traces.staging.entry;
    // Without a traced entry the address 0 is walked and shown.
    std::uint32_t entry = prepared ? prepared->entry : 0;
    std::uint32_t runs = walkDestination(rule, entry);
    terminal.show("On PXA2x0 the 2nd bootloader writes every range to its low 24 bits in the bank at 0xa0000000:\n"
                  "the kernel's entry " + hexAddress(entry) + " runs at " + hexAddress(runs) + ".");
    // Equal addresses need no offset; otherwise the symbol-file offset is the signed distance from
    // entry to runs.
    if (runs == entry) {
        terminal.show(" Its symbols stand as linked.\n");
        return;
    }
    // Written as a sign and a magnitude so that the subtraction never wraps: with entry 0x00008000
    // and runs 0xa0008000 the offset is hexNumber(0xa0000000).
    std::string offset = runs > entry ? hexNumber(runs - entry) : "-" + hexNumber(entry - runs);
    terminal.show(" Load its symbols moved there:\n  gdb-multiarch -ex 'symbol-file KERNEL.elf -o " + offset +
                  "' -ex 'target remote :" + std::to_string(port) + "'\n");
}

/// The kernel's UART on the screen while a run lasts, as the serial line gets it,
/// under a heading and closed by a line of its own.
class LiveUart {
public:
    // Assigning onSend replaces any earlier hook; the lambda captures this, so copies are
    // forbidden and the destructor removes the hook.
    LiveUart(std::string heading, Terminal& terminal) : heading(std::move(heading)), terminal(terminal) {
        sandbox::machine().serialLine.onSend = [this](std::string_view bytes) { show(bytes); };
    }
    ~LiveUart() {
        sandbox::machine().serialLine.onSend = nullptr;
        // The closing line is added only when output was shown, after a line break if the last
        // chunk lacked one.
        if (shown) terminal.show(std::string(endsLine ? "" : "\n") + "---\n");
    }
    LiveUart(const LiveUart&) = delete;
    LiveUart& operator=(const LiveUart&) = delete;

private:
    void show(std::string_view bytes) {
        // Empty chunks leave the heading unshown, so a silent kernel prints nothing.
        if (bytes.empty()) return;
        if (!shown) terminal.show(heading);
        shown = true;
        terminal.showKernelOutput(std::string(bytes));
        endsLine = bytes.back() == '\n';
    }

    std::string heading;
    Terminal& terminal;
    bool shown = false;
    bool endsLine = true;
};

/// An instruction count: a whole number the core's counter holds, not a negative one
/// that would wrap to a huge bound.
std::string checkCount(const std::string& text) {
    std::uint64_t count = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, count);
    // std::from_chars for an unsigned type takes no sign, so "-1" fails here, as do empty text,
    // trailing characters and values past UINT64_MAX; CLI11 reads an empty return as valid.
    if (text.empty() || error != std::errc() || stop != end) {
        return "a count from 0 to " + std::to_string(UINT64_MAX) + " is needed, not \"" + text + "\"";
    }
    return "";
}

/// The bound on the kernel's run in time; nothing for none.
std::optional<std::chrono::milliseconds> timeLimit(const AfterSwitchChoice& choice) {
    // An explicit --timeout wins, and 0 there means no limit; without one, a debugger or a
    // terminal gets no limit and anything else the default.
    if (choice.timeLimitSeconds) {
        if (*choice.timeLimitSeconds == 0) return std::nullopt;
        return std::chrono::seconds(*choice.timeLimitSeconds);
    }
    if (choice.gdbPort != 0 || host::standardOutputIsTerminal()) return std::nullopt;
    return defaultTimeLimit;
}

/// A status other than 0 is a failure to see even when quiet.
int kernelExited(int status, Terminal& terminal) {
    std::string line = "kernel exited with status " + std::to_string(status) + "\n";
    if (status == 0) {
        terminal.show(line);
        return 0;
    }
    terminal.complain(line);
    return exitKernelStatus;
}

int timedOut(const std::string& detail, Terminal& terminal) {
    terminal.complain("time-out: the kernel still ran when " + detail + "\n");
    return exitTimedOut;
}

/// How a run in QEMU ended, as an exit status.
int qemuEnding(const sandbox::QemuReport& report, Terminal& terminal) {
    // Checked in order: a signal, the time limit, QEMU not running, no status, then the kernel's
    // own status.
    if (report.interruptedBy != 0) {
        terminal.complain("interrupted: QEMU was ended\n");
        return exitBySignal(report.interruptedBy);
    }
    if (report.timedOut) return timedOut("the time limit ran out; QEMU was ended", terminal);
    if (!report.ran) {
        terminal.complain("QEMU failed: " + report.detail + "\n");
        return exitFailed;
    }
    if (!report.exitStatus) {
        terminal.complain("QEMU stopped without the kernel's status: " + report.detail + "\n");
        return exitFailed;
    }
    if (report.wholeStatus) return kernelExited(*report.exitStatus, terminal);
    // Only the low 8 bits came through: 0 may be 256, and 7 may be 263. Said even
    // when quiet; the status follows the low bits, so that a kernel's 0 still passes.
    int low = *report.exitStatus;
    terminal.complain("kernel exited with a status whose low 8 bits are " + std::to_string(low) +
                      " (ambiguous: QEMU keeps no more of it, and this host does not let its exit be watched)\n");
    return low == 0 ? 0 : exitKernelStatus;
}

/// Boots the snapshot in QEMU's model of the machine, showing the command, the
/// kernel's UART and QEMU's own messages as they come.
int runInQemu(const sandbox::SnapshotInfo& info, const std::string& snapshot, const std::vector<int>& passed,
              const AfterSwitchChoice& choice, Terminal& terminal) {
    std::optional<int> port;
    // A debugger port is passed on only when --gdb gave one.
    if (choice.gdbPort != 0) {
        port = choice.gdbPort;
        showDebuggerHelp(choice.gdbPort, terminal);
    }
    host::ProcessWatch watch;
    watch.onStart = [&terminal](const std::vector<std::string>& command) {
        terminal.show("running " + sandbox::qemuShellLine(command) + "\n");
    };
    // QEMU's standard output is fed to the serial line, where LiveUart shows it; the other channel
    // goes to the terminal directly and QEMU's errors straight to stderr.
    watch.onOutput = [](std::string_view bytes) { sandbox::machine().serialLine.send(bytes); };
    watch.onChannelOutput = [&terminal](std::string_view bytes) { terminal.showKernelOutput(std::string(bytes)); };
    watch.onErrorOutput = [](std::string_view bytes) {
        std::fwrite(bytes.data(), 1, bytes.size(), stderr);
        std::fflush(stderr);
    };
    sandbox::QemuReport report;
    {
        // The block ends the LiveUart before the ending is reported, so its closing line comes
        // before any status line.
        LiveUart uart("--- kernel UART (QEMU) ---\n", terminal);
        report = sandbox::runSnapshotInQemu(sandbox::machine().profile, info, snapshot, timeLimit(choice), port, watch,
                                            passed);
    }
    return qemuEnding(report, terminal);
}

/// Runs the second-stage loader and the kernel on the emulated core.
int runOnCore(const sandbox::SwitchRecord& record, const AfterSwitchChoice& choice, Terminal& terminal) {
    sandbox::ExecutorOptions options;
    options.runKernel = true;
    // Without --instructions the default bound applies.
    options.instructionLimit = choice.instructionLimit.value_or(defaultInstructionLimit);
    options.timeLimit = timeLimit(choice);
    options.onKernelEntry = [&terminal](const sandbox::KernelEntry& entry) { showKernelEntry(entry, terminal); };
    options.onOutput = [&terminal](std::string_view text) { terminal.showKernelOutput(std::string(text)); };
    sandbox::ExecutionReport report;
    {
        LiveUart uart("--- kernel UART ---\n", terminal);
        report = sandbox::runAfterSwitch(sandbox::machine(), record, options);
    }
    switch (report.outcome) {
        case sandbox::ExecutionReport::Outcome::kernelExited:
            // A kernel that exits without a semihosting status counts as status 0.
            return kernelExited(report.semihosting.exitStatus.value_or(0), terminal);
        // The kernelEntered outcome returns 0 without a message.
        case sandbox::ExecutionReport::Outcome::kernelEntered: return 0;
        case sandbox::ExecutionReport::Outcome::limitReached: return timedOut(report.detail, terminal);
        case sandbox::ExecutionReport::Outcome::stopped: break;
    }
    // A stopped run is a failure, told with the executor's detail.
    terminal.complain("the run stopped: " + report.detail + "\n");
    return exitFailed;
}

}  // namespace

std::string AfterSwitchChoice::contradiction() const {
    // The first contradiction found is returned; an empty string means the choice holds together.
    if (qemu && executor == "none") {
        return "--qemu runs the kernel in QEMU and --executor none stops at the switch: give one of them";
    }
    if (qemu && instructionLimit) return "--instructions bounds the emulated core, which --qemu does not use";
    if (gdbPort != 0 && !qemu) return "--gdb holds QEMU for a debugger: it needs --qemu";
    return "";
}

void addAfterSwitchOptions(CLI::App& command, AfterSwitchChoice& choice) {
    // capture_default_str shows the value executor holds before parsing as the default in help.
    command.add_option("--executor", choice.executor,
                       "after the switch: arm runs the loader and the kernel on the emulated core, none stops")
        ->check(CLI::IsMember({"arm", "none"}))
        ->capture_default_str();
    // checkCount vets the text before CLI11 converts it.
    command.add_option("--instructions", choice.instructionLimit,
                       "bound on the instructions the emulated core runs; 0: no bound")
        ->check(CLI::Validator(checkCount, "COUNT"))
        ->default_str(std::to_string(defaultInstructionLimit));
    command.add_option("--timeout", choice.timeLimitSeconds,
                       "how long the kernel may run, on the core or in QEMU; 0: no limit (default: none at a "
                       "terminal or with --gdb, else " + std::to_string(defaultTimeLimit.count()) + ")")
        ->type_name("SECONDS");
    command.add_flag("--qemu", choice.qemu,
                     "boot the snapshot in qemu-system-arm (collie or mainstone) instead of the emulated core");
    // A bare --gdb sets the port to 1234 and --gdb=PORT sets it to PORT; without the flag gdbPort
    // keeps the value it had.
    command.add_flag("--gdb{1234}", choice.gdbPort,
                     "with --qemu: hold QEMU at the first instruction for gdb on PORT (--gdb=PORT, default 1234)");
    // Runs after parsing, so the check sees every option; the thrown ValidationError makes CLI11
    // report the reason and fail the parse.
    command.callback([&choice] {
        std::string why = choice.contradiction();
        if (!why.empty()) throw CLI::ValidationError(why);
    });
}

int afterSwitch(const sandbox::SwitchRecord& record, const AfterSwitchChoice& choice, Terminal& terminal) {
    showSwitch(record, terminal);
    sandbox::Machine& machine = sandbox::machine();
    terminal.complain(sandbox::installedRamWarning(machine, record));
    std::string snapshot = choice.snapshot;
    // QEMU needs a file; a kernel booted from the host, without a card, leaves none.
    // It then gets one held in memory, which nothing that ends the run leaves behind.
    std::optional<host::MemoryFile> scratch;
    std::vector<int> passed;
    // A snapshot is made without --snapshot only for QEMU: in snapshot.elf under the storage root,
    // or, with no root, in a memory file.
    if (snapshot.empty() && choice.qemu) {
        if (machine.storageRoot.empty()) {
            scratch.emplace("tembrel-snapshot");
            // A negative descriptor means the memory file could not be made; its error number
            // explains why.
            if (scratch->descriptor() < 0) {
                terminal.complain(std::string("can't hold the snapshot in memory: ") + std::strerror(scratch->error()) +
                                  "\n");
                return exitFailed;
            }
            // The memory file's descriptor is handed to QEMU's process.
            passed.push_back(scratch->descriptor());
        }
        snapshot = scratch ? scratch->path().string() : (machine.storageRoot / "snapshot.elf").string();
    }
    sandbox::SnapshotInfo info{};
    // With --snapshot given, the snapshot is written whichever executor runs.
    if (!snapshot.empty()) {
        std::string error;
        if (!sandbox::writeSnapshot(machine, record, snapshot, info, error)) {
            terminal.complain("can't write the snapshot: " + error + "\n");
            return exitFailed;
        }
        terminal.show(scratch ? "snapshot held in memory for this run (--snapshot FILE keeps it)\n"
                              : "snapshot written to " + snapshot + "\n");
    }
    // QEMU then opens the memory file through the path of the first descriptor passed to it, not
    // through the file's own path.
    if (scratch) snapshot = host::descriptorPath(host::firstPassedDescriptor);
    if (choice.qemu) return runInQemu(info, snapshot, passed, choice, terminal);
    // With executor none the run ends at the switch, after any snapshot, as a success.
    if (choice.executor == "none") return 0;
    return runOnCore(record, choice, terminal);
}
