// --map: the staging map of a boot that reached the jump, whether the check before
// the switch let it go or refused it.
#pragma once

#include <string>

/// Draws the map to `path` from the current machine's staging trace alone. `message` receives a line for the user: where the map went, or why
/// there is none. False when no map was written.
bool drawMapOfJump(const std::string& path, std::string& message);

/// Why `path` cannot name a map file, for the option's check: empty when it ends in
/// .svg or .png.
std::string mapPathProblem(const std::string& path);
