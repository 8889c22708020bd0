// A directory of a UFS card, read by the same reader that boots from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/Listing.h"

/// Fills `entries` with the names, types, sizes and link targets of the directory at
/// `path` on the UFS partition of disk unit `unit`; "." and ".." are left out. False,
/// with `error` set to the reader's reason, when the card or the path cannot be read
/// or the path is not a directory. True with `error` set when a damaged entry hid the
/// rest of its block: `entries` then holds what the other entries name.
bool listUfsDirectory(std::int32_t unit, const std::string& path, std::vector<ListedEntry>& entries,
                      std::string& error);
