// tembrel cat: a file read through the boot loader's own file sources.
#pragma once

#include <memory>
#include <string>

#include "cli/Command.h"

/// Writes the file `name` under `root` to standard output as a boot reads it: a gzip
/// file's decompressed bytes, any other file's own. Returns the exit code.
int catFile(const std::string& root, const std::string& name);

/// The command "cat" with its options.
std::unique_ptr<Command> catCommand();
