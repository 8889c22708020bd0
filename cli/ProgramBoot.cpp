/*
 * Reads the program file whole as bytes, loads it into a process on the sandbox machine with an
 * empty command line, and runs it under a time limit. The stop is reported on standard error with
 * the number of system calls made, and the kind of stop then picks the exit status.
 */
#include "cli/ProgramBoot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "cli/AfterSwitch.h"
#include "cli/ExitStatus.h"
#include "sandbox/wince/ProgramProcess.h"

namespace {

// Prints "tembrel: path: message" to standard error and hands `status` back, so a failure can be
// returned in one expression; the final report passes 0 and drops it.
int complain(const std::string& path, const std::string& message, int status) {
    std::fprintf(stderr, "tembrel: %s: %s\n", path.c_str(), message.c_str());
    return status;
}

}  // namespace

int bootProgram(const std::string& path, std::optional<unsigned> seconds) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return complain(path, std::string("can't read it: ") + std::strerror(errno), exitFailed);
    std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    sandbox::wince::ProgramProcess process(sandbox::machine());
    // The system starts a program from the Start menu with an empty command line.
    if (auto refused = process.load(file, u"")) return complain(path, *refused, exitFailed);
    // Unset `seconds` takes defaultTimeLimit; an explicit 0 makes `limit` 0, so `time` stays unset
    // and the run has no limit.
    unsigned limit = seconds.value_or(static_cast<unsigned>(defaultTimeLimit.count()));
    std::optional<std::chrono::milliseconds> time;
    if (limit != 0) time = std::chrono::seconds(limit);
    sandbox::wince::ProgramStop stop = process.run(time);
    complain(path, stop.line() + " (after " + std::to_string(process.calls().size()) + " calls into the system)", 0);
    using Kind = sandbox::wince::ProgramStop::Kind;
    if (stop.kind == Kind::timedOut) return exitTimedOut;
    // An exit with a nonzero code, or any stop that is neither a timeout nor an exit, is
    // exitFailed.
    return stop.kind == Kind::exited && stop.exitCode == 0 ? 0 : exitFailed;
}
