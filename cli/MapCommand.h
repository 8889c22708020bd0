// --map: the staging map of a boot that reached the jump, whether the check before
// the switch let it go or refused it.
#pragma once

#include <optional>
#include <string>

#include "sandbox/processor/SwitchRecord.h"

/// Draws the map to `path` from the machine's memory: from `left` when the boot
/// switched, else from the chain at `tagChain` that the check refused. `transcript`
/// is what the Console printed. `message` receives a line for the user: where the map
/// went, or why there is none. False when no map was written.
bool drawMapOfJump(const std::string& path, const std::optional<sandbox::SwitchRecord>& left, std::uint32_t tagChain,
                   const std::string& transcript, std::string& message);
