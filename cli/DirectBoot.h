// A kernel booted straight from a host file, without a card: the file (and a
// memory-disk image) held in the machine's memory at the object store's root, and
// the pages pointed at them.
#pragma once

#include <string>
#include <vector>

struct DirectFiles {
    std::string kernel;  // host path; empty for a boot from the card
    std::string image;   // host path of the memory-disk image, or empty
};

/// Holds the files on the sandbox machine and appends to `edits` the page edits that
/// boot them. False, with `error` set, for a file that cannot be read, is larger than
/// the machine's RAM, or has a name the pages cannot take.
bool holdDirectFiles(const DirectFiles& files, std::vector<std::string>& edits, std::string& error);
