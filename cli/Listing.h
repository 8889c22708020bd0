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
    std::string damage;                        // what the gzip reader found wrong, if anything
    std::string target;                        // a symbolic link's text
};

/// Prints the entries sorted by name, one a line: type, size ("-" for a directory),
/// name, then " -> target" for a link, " (gzip, N bytes)" for a gzip file, or
/// " (gzip, damaged: ...)" for one the reader refuses; control characters escaped. With `json`, the same as a
/// JSON array of objects (docs/json.md).
void printListing(std::vector<ListedEntry> entries, bool json);
