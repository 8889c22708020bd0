#include "host/posix/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "host/Descriptor.h"
#include "host/posix/ExitWatch.h"

namespace host {

namespace {

/// Both ends of a pipe, closed when destroyed.
struct Pipe {
    int ends[2] = {-1, -1};
    ~Pipe() {
        for (int fd : ends) {
            if (fd >= 0) close(fd);
        }
    }
    bool open() { return pipe2(ends, O_CLOEXEC) == 0; }
    void closeEnd(int which) {
        close(ends[which]);
        ends[which] = -1;
    }
};

void deliver(int stream, std::string_view bytes, const ProcessWatch& watch, ProcessResult& result) {
    if (stream == 2) {
        watch.onChannelOutput(bytes);
    } else if (stream == 1) {
        result.errorOutput.append(bytes);
        if (watch.onErrorOutput) watch.onErrorOutput(bytes);
    } else if (watch.onOutput) {
        watch.onOutput(bytes);
    } else {
        result.output.append(bytes);
    }
}

volatile std::sig_atomic_t pendingSignal = 0;

void noteSignal(int number) { pendingSignal = number; }

/// SIGINT, SIGTERM, SIGHUP and SIGQUIT while a program runs: blocked but for the
/// waits, where they are caught, so that they end the program and the caller goes
/// on; put back as they were afterwards. Signals this process ignores stay ignored.
class Interruption {
public:
    Interruption() {
        pendingSignal = 0;
        sigemptyset(&caught_);
        struct sigaction note {};
        note.sa_handler = noteSignal;
        sigemptyset(&note.sa_mask);
        for (std::size_t i = 0; i < count; ++i) {
            sigaction(numbers[i], nullptr, &previous_[i]);
            if (previous_[i].sa_handler == SIG_IGN) continue;
            sigaction(numbers[i], &note, nullptr);
            sigaddset(&caught_, numbers[i]);
        }
        sigprocmask(SIG_BLOCK, &caught_, &original_);
        sigprocmask(SIG_BLOCK, nullptr, &holding_);
        waiting_ = holding_;
        for (int number : numbers) {
            if (sigismember(&caught_, number) == 1) sigdelset(&waiting_, number);
        }
    }
    ~Interruption() {
        sigprocmask(SIG_SETMASK, &original_, nullptr);
        for (std::size_t i = 0; i < count; ++i) sigaction(numbers[i], &previous_[i], nullptr);
    }
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;

    const sigset_t& original() const { return original_; }  // for the program
    const sigset_t& waiting() const { return waiting_; }    // lets the signals in
    const sigset_t& holding() const { return holding_; }    // keeps them out

private:
    static constexpr std::size_t count = 4;
    static constexpr int numbers[count] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    sigset_t caught_, original_, holding_, waiting_;
    struct sigaction previous_[count];
};

enum class Ending { closed, timedOut, interrupted };

/// The read ends of the program's standard output, standard error and channel (-1
/// when it has none), in the order `deliver` numbers them, and the listener for its
/// exit (-1: not watched).
using Readers = std::array<int, 4>;
constexpr std::size_t exitListener = 3;

/// Reads the pipes until they close, the deadline passes, or a signal of `mask`
/// comes; output goes to the watch, or to `result` where the watch takes none. An
/// exit the listener holds is let go, its status kept.
Ending collect(const Readers& readers, std::optional<std::chrono::steady_clock::time_point> deadline,
               const sigset_t& mask, const ProcessWatch& watch, ProcessResult& result) {
    pollfd fds[4];
    int open = 0;
    for (std::size_t i = 0; i < readers.size(); ++i) {
        fds[i] = {readers[i], POLLIN, 0};
        if (readers[i] >= 0 && i != exitListener) ++open;
    }
    while (open > 0) {
        timespec wait{};
        if (deadline) {
            auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline -
                                                                             std::chrono::steady_clock::now());
            if (left.count() <= 0) return Ending::timedOut;
            wait = {static_cast<time_t>(left.count() / 1000000000), static_cast<long>(left.count() % 1000000000)};
        }
        if (ppoll(fds, 4, deadline ? &wait : nullptr, &mask) < 0) {
            if (errno != EINTR) return Ending::timedOut;
            if (pendingSignal != 0) return Ending::interrupted;
            continue;
        }
        pollfd& listener = fds[exitListener];
        if (listener.fd >= 0 && (listener.revents & POLLIN) != 0) {
            if (std::optional<int> status = answerExit(listener.fd)) result.wholeExitStatus = status;
        } else if (listener.fd >= 0 && listener.revents != 0) {
            listener.fd = -1;  // the program is gone
        }
        for (int i = 0; i < 3; ++i) {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                deliver(i, std::string_view(buffer, static_cast<std::size_t>(n)), watch, result);
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    return Ending::closed;
}

/// In the child between fork and exec: only calls that are safe there. The program
/// is killed when this process ends, however it ends; it gets `moves` (from, to) as
/// its descriptors, SIGPIPE as the default (this process may ignore it) and `mask`.
/// Its exit is watched over `exitSocket`. Exec's failure goes to `report` as an
/// errno.
[[noreturn]] void becomeProgram(char* const* argv, const std::vector<std::pair<int, int>>& moves,
                                std::vector<int>& copies, const sigset_t& mask, pid_t parent, int exitSocket,
                                int report) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    // Copies above every target first, so that no move overwrites a later source.
    constexpr int aboveTargets = 64;
    for (std::size_t i = 0; i < moves.size(); ++i) copies[i] = fcntl(moves[i].first, F_DUPFD, aboveTargets);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        dup2(copies[i], moves[i].second);
        close(copies[i]);
    }
    signal(SIGPIPE, SIG_DFL);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    watchExitInChild(exitSocket);
    execvp(argv[0], argv);
    int error = errno;
    (void)!write(report, &error, sizeof error);
    _exit(127);
}

/// Starts the program with its standard output, error and channel on the pipes, the
/// passed descriptors after them, and the signal mask this process had; false with
/// the reason in `result`.
bool spawn(const std::vector<std::string>& arguments, Pipe (&pipes)[3], const std::vector<int>& passed,
           const sigset_t& mask, pid_t& pid, Descriptor& exitListener, ProcessResult& result) {
    int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    Pipe report;
    Pipe exitSockets;  // a socket pair, which carries the exit listener
    if (input < 0 || !report.open() ||
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, exitSockets.ends) != 0) {
        result.error = "can't run " + arguments[0] + ": " + std::strerror(errno);
        if (input >= 0) close(input);
        return false;
    }
    std::vector<std::pair<int, int>> moves = {{input, 0}, {pipes[0].ends[1], 1}, {pipes[1].ends[1], 2}};
    if (pipes[2].ends[1] >= 0) moves.emplace_back(pipes[2].ends[1], channelDescriptor);
    for (std::size_t i = 0; i < passed.size(); ++i) {
        moves.emplace_back(passed[i], firstPassedDescriptor + static_cast<int>(i));
    }
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<int> copies(moves.size());  // the child allocates nothing
    pid_t parent = getpid();
    pid = fork();
    if (pid == 0) becomeProgram(argv.data(), moves, copies, mask, parent, exitSockets.ends[1], report.ends[1]);
    int forkError = errno;
    close(input);
    if (pid < 0) {
        result.error = "can't run " + arguments[0] + ": " + std::strerror(forkError);
        return false;
    }
    exitSockets.closeEnd(1);
    exitListener = Descriptor(receiveExitListener(exitSockets.ends[0]));
    report.closeEnd(1);
    int execError = 0;
    ssize_t got = 0;
    while ((got = read(report.ends[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof execError)) {
        exitListener = Descriptor();  // lets the child's own exit go
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        result.error = "can't run " + arguments[0] + ": " + std::strerror(execError);
        return false;
    }
    result.started = true;
    for (Pipe& p : pipes) {
        if (p.ends[1] >= 0) p.closeEnd(1);
    }
    return true;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& arguments, std::optional<std::chrono::milliseconds> timeout,
                         const ProcessWatch& watch, const std::vector<int>& passed) {
    ProcessResult result;
    Pipe pipes[3];
    bool channel = static_cast<bool>(watch.onChannelOutput);
    if (arguments.empty() || !pipes[0].open() || !pipes[1].open() || (channel && !pipes[2].open())) {
        result.error = arguments.empty() ? "no program to run" : std::strerror(errno);
        return result;
    }
    if (watch.onStart) watch.onStart(arguments);
    Interruption interruption;
    pid_t pid = 0;
    Descriptor exitListener;
    if (!spawn(arguments, pipes, passed, interruption.original(), pid, exitListener, result)) return result;
    Readers readers = {pipes[0].ends[0], pipes[1].ends[0], pipes[2].ends[0], exitListener.get()};
    auto now = std::chrono::steady_clock::now;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (timeout) deadline = now() + *timeout;
    Ending ending = collect(readers, deadline, interruption.waiting(), watch, result);
    if (ending != Ending::closed) {
        kill(pid, SIGKILL);
        result.timedOut = ending == Ending::timedOut;
        // What it wrote before it died, unless something else holds the pipes.
        collect(readers, now() + std::chrono::seconds(1), interruption.holding(), watch, result);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A signal that came as the program ended (a Ctrl-C reaches both) still counts.
    timespec none{};
    ppoll(nullptr, 0, &none, &interruption.waiting());
    if (pendingSignal != 0) result.interruptedBy = static_cast<int>(pendingSignal);
    if (result.interruptedBy == 0 && !result.timedOut && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    // The watch saw the call; the status is the one that ended the program only
    // when the program ended on its own with its low bits.
    if (!result.exitStatus || (result.wholeExitStatus && (*result.wholeExitStatus & 0xFF) != *result.exitStatus)) {
        result.wholeExitStatus.reset();
    }
    return result;
}

std::optional<std::string> findProgram(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string list = path != nullptr ? path : "";
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::filesystem::path candidate = std::filesystem::path(list.substr(start, end - start)) / program;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace host
