// What the sandbox offers for setting up a machine from names: a profile by its key
// or platform name, and the storage folders that are cards. The front ends' options
// and their wording are in frontend/MachineOptions.h.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sandbox/machine/MachineProfile.h"

namespace sandbox {

/// The profile whose key ("jornada720") or platform name (UTF-8) is `name`; null when
/// there is none.
const MachineProfile* profileNamed(const std::string& name);

/// The folders under `root` named like the device's cards ("Storage Card",
/// "ﾒﾓﾘ ｶｰﾄﾞ", ...).
std::vector<std::string> cardLikeFolders(const std::filesystem::path& root);

}  // namespace sandbox
