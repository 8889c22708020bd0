// Boot through the handheld's own program file (tembrel.exe for Windows CE on ARM):
// its code runs on the machine's emulated core and the sandbox plays the system under
// it. The sandbox plays the program's start-up so far, so the run goes until the first
// call it does not play yet and says which.
#pragma once

#include <optional>
#include <string>

/// Loads the program at `path` into a process of the machine set up and runs it for
/// at most `seconds` (0: no limit; unset: defaultTimeLimit). Says where it stopped on
/// standard error; returns the exit status (cli/ExitStatus.h): 0 when the program
/// ended with 0.
int bootProgram(const std::string& path, std::optional<unsigned> seconds);
