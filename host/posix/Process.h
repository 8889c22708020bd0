// Running another program on the host and collecting what it prints.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct ProcessResult {
    bool started = false;     // false: the program could not be run; `error` says why
    bool timedOut = false;    // it was killed when the time ran out
    /// SIGINT, SIGTERM, SIGHUP or SIGQUIT reached this process while it waited: the
    /// program was killed, and the caller decides how to end.
    int interruptedBy = 0;
    std::optional<int> exitStatus;  // set when it exited on its own: the low 8 bits of its status
    /// The whole status it gave exit(), where the host lets that be watched.
    std::optional<int> wholeExitStatus;
    std::string output;       // standard output, unless a watch took it
    std::string errorOutput;  // standard error, also when a watch took it
    std::string error;
};

/// What a caller sees of a program while it runs.
struct ProcessWatch {
    std::function<void(const std::vector<std::string>&)> onStart;  // the command, before it starts
    std::function<void(std::string_view)> onOutput;                 // standard output as it arrives
    std::function<void(std::string_view)> onErrorOutput;            // standard error as it arrives
    /// Set: the program gets a pipe of its own at `channelDescriptor`, and what it
    /// writes there comes here as it arrives.
    std::function<void(std::string_view)> onChannelOutput;
};

/// The program's descriptor for the watch's channel.
inline constexpr int channelDescriptor = 3;
/// The program's descriptor for the first file passed to it; the others follow.
inline constexpr int firstPassedDescriptor = 4;

/// The name by which a program opens its own `descriptor` as a file.
inline std::string descriptorPath(int descriptor) { return "/dev/fd/" + std::to_string(descriptor); }

/// Runs `arguments` (the program, found on PATH, and its arguments) with no input and
/// the descriptors `passed` from `firstPassedDescriptor` on, and waits for it at most
/// `timeout` (none: until it ends); a program still running then is killed. The
/// program dies with this process, whatever ends it. While it runs, SIGINT, SIGTERM,
/// SIGHUP and SIGQUIT end the program instead of this process, unless this process
/// ignores them.
ProcessResult runProcess(const std::vector<std::string>& arguments, std::optional<std::chrono::milliseconds> timeout,
                         const ProcessWatch& watch = {}, const std::vector<int>& passed = {});

/// The full path of `program` on PATH, or nothing.
std::optional<std::string> findProgram(const std::string& program);

}  // namespace host
