// tembrel's exit statuses, one meaning each, so that a script can tell a boot that
// failed from a kernel that ran and failed.
#pragma once

constexpr int exitFailed = 1;  // a failed boot, or a file or output that could not be read or written
constexpr int exitUsage = 2;
constexpr int exitTimedOut = 3;  // the kernel still ran at its time limit or instruction bound
/// The kernel exited with a status other than 0, which is printed. A code of its
/// own: passed on, a kernel's 2 would read as bad usage and its 256 as success.
constexpr int exitKernelStatus = 4;

/// A run ended by a signal ends as a shell reports a program the signal killed.
constexpr int exitBySignal(int signal) { return 128 + signal; }

/// `status`, or a failure when output was lost: a run whose output did not all
/// arrive does not end as a success, and a failure keeps its own status.
constexpr int failedIfLost(int status, bool lost) { return lost && status == 0 ? exitFailed : status; }
