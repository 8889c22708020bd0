// tembrel machines: the simulated handhelds.
#pragma once

#include <memory>

#include "cli/Command.h"

/// Prints the machines a table, or with `json` a JSON array (docs/json.md).
void listMachines(bool json);

/// The command "machines" with its options.
std::unique_ptr<Command> machinesCommand();
