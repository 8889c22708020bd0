// tembrel ls: a folder as the boot loader's own file sources see it.
#pragma once

#include <memory>
#include <string>

#include "cli/Command.h"

/// Lists the folder `path` under the kernel directory `root` ("\Storage Card\" or a
/// UFS card's "N:/"): names and sizes, for UFS also the types and link targets, and
/// the decompressed size of each gzip file. Returns the exit code: 1 when the folder
/// cannot be read or is not one, 2 for a root no folder can be listed on (a server).
/// With `json`, the listing is a JSON array (docs/json.md).
int listFolder(const std::string& root, const std::string& path, bool json);

/// The command "ls" with its options.
std::unique_ptr<Command> listCommand();
