#include "cli/Listing.h"

#include <algorithm>
#include <cstdio>

void printListing(std::vector<ListedEntry> entries) {
    std::sort(entries.begin(), entries.end(),
              [](const ListedEntry& a, const ListedEntry& b) { return a.name < b.name; });
    for (const ListedEntry& e : entries) {
        std::string size = e.type == 'd' ? "-" : std::to_string(e.size);
        std::printf("%c %10s %s", e.type, size.c_str(), e.name.c_str());
        if (e.type == 'l') std::printf(" -> %s", e.target.c_str());
        if (e.contentSize) std::printf(" (gzip, %u bytes)", *e.contentSize);
        if (!e.damage.empty()) std::printf(" (gzip, damaged: %s)", e.damage.c_str());
        std::printf("\n");
    }
}
