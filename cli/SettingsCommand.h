// tembrel settings: what the Main and Option pages would show.
#pragma once

#include <memory>

#include "boot/BootMenu.h"
#include "cli/Command.h"

/// Prints the pages' settings from `menu`'s Preferences as text, or with `json` as a
/// JSON object (docs/json.md).
void showSettings(BootMenu& menu, bool json);

/// The command "settings" with its options.
std::unique_ptr<Command> settingsCommand();
