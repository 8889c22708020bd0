#include "host/posix/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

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
    if (stream == 1) {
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

/// SIGINT and SIGTERM while a program runs: blocked but for the waits, where they
/// are caught, so that they end the program and the caller goes on; put back as
/// they were afterwards. Signals this process ignores stay ignored.
class Interruption {
public:
    Interruption() {
        pendingSignal = 0;
        sigemptyset(&caught_);
        struct sigaction note {};
        note.sa_handler = noteSignal;
        sigemptyset(&note.sa_mask);
        for (int i = 0; i < 2; ++i) {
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
        for (int i = 0; i < 2; ++i) sigaction(numbers[i], &previous_[i], nullptr);
    }
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;

    const sigset_t& original() const { return original_; }  // for the program
    const sigset_t& waiting() const { return waiting_; }    // lets the signals in
    const sigset_t& holding() const { return holding_; }    // keeps them out

private:
    static constexpr int numbers[2] = {SIGINT, SIGTERM};
    sigset_t caught_, original_, holding_, waiting_;
    struct sigaction previous_[2];
};

enum class Ending { closed, timedOut, interrupted };

/// Reads both pipes until they close, the deadline passes, or a signal of `mask`
/// comes; output goes to the watch, or to `result` where the watch takes none.
Ending collect(int out, int err, std::optional<std::chrono::steady_clock::time_point> deadline, const sigset_t& mask,
               const ProcessWatch& watch, ProcessResult& result) {
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        timespec wait{};
        if (deadline) {
            auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline -
                                                                             std::chrono::steady_clock::now());
            if (left.count() <= 0) return Ending::timedOut;
            wait = {static_cast<time_t>(left.count() / 1000000000), static_cast<long>(left.count() % 1000000000)};
        }
        if (ppoll(fds, 2, deadline ? &wait : nullptr, &mask) < 0) {
            if (errno != EINTR) return Ending::timedOut;
            if (pendingSignal != 0) return Ending::interrupted;
            continue;
        }
        for (int i = 0; i < 2; ++i) {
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

/// Starts the program with its standard output and error on the pipes and the
/// signal mask this process had; false with the reason in `result`.
bool spawn(const std::vector<std::string>& arguments, Pipe& out, Pipe& err, const sigset_t& mask, pid_t& pid,
           ProcessResult& result) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.ends[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err.ends[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &mask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.error = "can't run " + arguments[0] + ": " + std::strerror(spawned);
        return false;
    }
    result.started = true;
    out.closeEnd(1);
    err.closeEnd(1);
    return true;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& arguments, std::optional<std::chrono::milliseconds> timeout,
                         const ProcessWatch& watch) {
    ProcessResult result;
    Pipe out;
    Pipe err;
    if (arguments.empty() || !out.open() || !err.open()) {
        result.error = arguments.empty() ? "no program to run" : std::strerror(errno);
        return result;
    }
    if (watch.onStart) watch.onStart(arguments);
    Interruption interruption;
    pid_t pid = 0;
    if (!spawn(arguments, out, err, interruption.original(), pid, result)) return result;
    auto now = std::chrono::steady_clock::now;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (timeout) deadline = now() + *timeout;
    Ending ending = collect(out.ends[0], err.ends[0], deadline, interruption.waiting(), watch, result);
    if (ending != Ending::closed) {
        kill(pid, SIGKILL);
        result.timedOut = ending == Ending::timedOut;
        // What it wrote before it died, unless something else holds the pipes.
        collect(out.ends[0], err.ends[0], now() + std::chrono::seconds(1), interruption.holding(), watch, result);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A signal that came as the program ended (a Ctrl-C reaches both) still counts.
    timespec none{};
    ppoll(nullptr, 0, &none, &interruption.waiting());
    if (pendingSignal != 0) result.interruptedBy = static_cast<int>(pendingSignal);
    if (result.interruptedBy == 0 && !result.timedOut && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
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
