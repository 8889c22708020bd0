// A folder of the object store or a storage card, enumerated as the boot loader
// enumerates the root: through the platform's files role.
#pragma once

#include <string>
#include <vector>

#include "cli/Listing.h"

/// Fills `entries` with the names and kinds of the folder `folder` ("\Storage Card\d",
/// no separator at the end; "" for the root). Sizes are left to the caller. False,
/// with `error` set, when the folder is missing or is a file.
bool listStorageFolder(const std::u16string& folder, std::vector<ListedEntry>& entries, std::string& error);
