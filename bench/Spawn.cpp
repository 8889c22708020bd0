/*
 * Starts a program with posix_spawnp, reading standard input from a file or /dev/null and sending
 * both outputs to /dev/null. It then waits with wait4, timing the run on the steady clock and
 * adding the child's user and system time from its resource usage.
 */
#include "bench/Spawn.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>

extern char** environ;

namespace {

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

}  // namespace

std::optional<RunTimes> runQuietly(const std::vector<std::string>& arguments, const std::filesystem::path& input) {
    // posix_spawnp takes mutable char pointers, so the arguments are copied, and the copies must
    // outlive the spawn.
    std::vector<std::string> owned = arguments;
    std::vector<char*> argv;
    for (std::string& argument : owned) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::string from = input.empty() ? "/dev/null" : input.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, from.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The clock starts before the spawn, so wall time includes process start-up.
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    // Short-circuiting means wait4 runs only after a successful spawn; death by a signal or any
    // nonzero exit also yields nothing.
    if (spawned != 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    return RunTimes{wall.count(), seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}
