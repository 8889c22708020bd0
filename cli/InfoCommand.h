// tembrel info: what the loader would stage for a kernel.
#pragma once

#include <memory>
#include <string>

#include "cli/Command.h"

struct InfoChoice {
    std::string map;    // also draw the staging map to this file
    bool json = false;  // the facts as JSON on standard output, the loader's lines only on failure
};

/// Stages the host file `kernel` (of any kernel format, plain or gzip) into a sandbox
/// page pool as a boot of a host kernel would, with the same attempt stopped after
/// the staging, printing the loader's lines (the memorySize summary, each segment, the
/// symbol block and the chain's link counts), then the kernel's entry point, span and
/// whether it fits the machine's RAM. With a map, it goes on to the jump as a boot
/// would and draws the staging map there; a chain the check before the jump refuses
/// fails the look. Returns the exit code.
int showKernelInfo(const std::string& kernel, const InfoChoice& choice);

/// The command "info" with its options.
std::unique_ptr<Command> infoCommand();
