// One folder's entries as tembrel ls prints them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ListedEntry {
    char type = 'f';  // 'f' file, 'd' directory, 'l' symbolic link, '?' anything else
    std::string name;
    std::uint32_t size = 0;                    // as stored; a link's is its target's length
    std::optional<std::uint32_t> contentSize;  // a gzip file's decompressed size
    std::string target;                        // a symbolic link's text
};

/// Prints the entries sorted by name, one a line: type, size ("-" for a directory),
/// name, then " -> target" for a link or " (gzip, N bytes)" for a gzip file.
void printListing(std::vector<ListedEntry> entries);
