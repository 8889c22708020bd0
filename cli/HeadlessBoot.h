// tembrel boot: the Boot command on the headless window, then the run after the
// switch.
#pragma once

#include <memory>

#include "cli/Command.h"

/// The command "boot" with its options.
std::unique_ptr<Command> bootCommand();
