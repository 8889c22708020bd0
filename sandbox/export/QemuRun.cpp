/*
 * Runs a machine snapshot in qemu-system-arm and reports what happened. qemuMachineFor picks the
 * QEMU board and its RAM window, and qemuCommand builds the argument list. shellLine quotes that
 * list for display. runSnapshotInQemu checks that the RAM fits, runs the process, and sorts the
 * result into ran, failed, timed out or signalled, using stderr and the exit status.
 */
#include "sandbox/export/QemuRun.h"

#include "host/posix/Process.h"

namespace sandbox {

QemuMachine qemuMachineFor(const MachineProfile& profile) {
    // The collie board has 512 MiB of RAM at 0xC0000000. Two null serial ports take the board's
    // first two UARTs, so the later "-serial stdio" lands on the third, the port the sandbox's
    // console uses.
    if (isStrongArm(profile)) return {"collie", 0xC0000000, 0x20000000, {"null", "null"}};
    // The mainstone board has 64 MiB at 0xA0000000. With no filler ports, stdio is its first UART.
    return {"mainstone", 0xA0000000, 0x04000000, {}};
}

std::vector<std::string> qemuCommand(const MachineProfile& profile, const std::filesystem::path& snapshot,
                                     std::optional<int> gdbPort) {
    QemuMachine model = qemuMachineFor(profile);
    std::vector<std::string> command = {"qemu-system-arm", "-M", model.name, "-display", "none", "-monitor", "none"};
    for (const char* serial : model.serialsBeforeUart) {
        command.insert(command.end(), {"-serial", serial});
    }
    // The kernel's semihosting text goes to the host channel descriptor, apart from the serial
    // output on stdout.
    std::string channel = "file,id=semihosting,path=" + host::descriptorPath(host::channelDescriptor);
    command.insert(command.end(), {"-serial", "stdio", "-chardev", channel, "-semihosting-config",
                                   "enable=on,target=native,chardev=semihosting", "-no-reboot",
                                   "-device", "loader,file=" + snapshot.string() + ",cpu-num=0"});
    // -S holds the CPU stopped until a debugger connects on the loopback port.
    if (gdbPort) command.insert(command.end(), {"-gdb", "tcp:127.0.0.1:" + std::to_string(*gdbPort), "-S"});
    return command;
}

std::string shellLine(const std::vector<std::string>& command) {
    std::string line;
    for (const std::string& word : command) {
        if (!line.empty()) line += ' ';
        // An empty word is not plain, so it comes out as ''.
        bool plain = !word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                             "0123456789_@%+=:,./-") == std::string::npos;
        if (plain) {
            line += word;
            continue;
        }
        line += '\'';
        // Example: it's becomes 'it'\''s'.
        for (char c : word) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += '\'';
    }
    return line;
}

std::string qemuShellLine(const std::vector<std::string>& command) {
    // The appended redirect sends the channel descriptor to stderr, so a pasted line shows the
    // semihosting text on the terminal.
    return shellLine(command) + " " + std::to_string(host::channelDescriptor) + ">&2";
}

namespace {

/// QEMU's own complaint in what it wrote to standard error: its lines other than
/// warnings. The kernel's semihosting exit ends QEMU without a word, and its text
/// has a channel of its own, so a status that comes with one is QEMU's (it could not
/// start, or a signal ended it).
std::string qemuComplaint(const std::string& errorOutput) {
    std::string complaint;
    std::size_t start = 0;
    // A final line with no newline is still taken. Example: "warning: x\nqemu: no file" gives
    // "qemu: no file".
    while (start < errorOutput.size()) {
        std::size_t end = errorOutput.find('\n', start);
        if (end == std::string::npos) end = errorOutput.size();
        std::string line = errorOutput.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line.find("warning:") != std::string::npos) continue;
        complaint += (complaint.empty() ? "" : "\n") + line;
    }
    return complaint;
}

}  // namespace

QemuReport runSnapshotInQemu(const MachineProfile& profile, const SnapshotInfo& info,
                             const std::filesystem::path& snapshot, std::optional<std::chrono::milliseconds> timeout,
                             std::optional<int> gdbPort, const host::ProcessWatch& watch,
                             const std::vector<int>& passed) {
    QemuReport report;
    QemuMachine model = qemuMachineFor(profile);
    // The sum is taken in 64 bits because 0xC0000000 + 0x40000000 would wrap to 0 in 32 bits and
    // pass the check.
    std::uint64_t ramEnd = std::uint64_t{info.ramStart} + info.ramSize;
    if (info.ramStart < model.ramStart || ramEnd > std::uint64_t{model.ramStart} + model.ramSize) {
        report.detail = std::string("the machine's RAM does not fit QEMU's ") + model.name + " model";
        return report;
    }
    host::ProcessWatch ours = watch;
    // A caller's own channel handler is kept, and semihostingOutput then stays empty.
    if (!ours.onChannelOutput) ours.onChannelOutput = [&report](std::string_view bytes) {
        report.semihostingOutput.append(bytes);
    };
    host::ProcessResult run = host::runProcess(qemuCommand(profile, snapshot, gdbPort), timeout, ours, passed);
    report.serialOutput = run.output;
    report.timedOut = run.timedOut;
    report.interruptedBy = run.interruptedBy;
    std::string complaint = qemuComplaint(run.errorOutput);
    // Complaint text does not stop ran from being true when a timeout or a signal ended QEMU.
    report.ran = run.started && (complaint.empty() || run.timedOut || run.interruptedBy != 0);
    if (!run.started) {
        report.detail = run.error;
    } else if (!report.ran) {
        report.detail = complaint;
    } else if (run.exitStatus) {
        // wholeExitStatus is preferred when present, and wholeStatus records that choice.
        report.wholeStatus = run.wholeExitStatus.has_value();
        report.exitStatus = report.wholeStatus ? run.wholeExitStatus : run.exitStatus;
    } else if (!run.timedOut && run.interruptedBy == 0) {
        report.detail = "qemu-system-arm ended without an exit status";
    }
    return report;
}

std::optional<std::string> findQemu() { return host::findProgram("qemu-system-arm"); }

}  // namespace sandbox
