/*
 * Prints a folder's entries sorted by name, either as one aligned text line each or as a single
 * JSON array. printListing sorts the copy of the vector it receives, then passes each entry to
 * printText or jsonOf.
 */
#include "cli/Listing.h"

#include <algorithm>
#include <cstdio>

#include "cli/Json.h"
#include "cli/TerminalText.h"

namespace {

void printText(const ListedEntry& e) {
    // A directory shows "-" instead of a size, and the format below right-aligns the size in ten
    // columns.
    std::string size = e.type == 'd' ? "-" : std::to_string(e.size);
    std::printf("%c %10s %s", e.type, size.c_str(), terminalText(e.name).c_str());
    if (e.type == 'l') std::printf(" -> %s", terminalText(e.target).c_str());
    if (e.contentSize) std::printf(" (gzip, %u bytes)", *e.contentSize);
    if (!e.damage.empty()) std::printf(" (gzip, damaged: %s)", terminalText(e.damage).c_str());
    std::printf("\n");
}

std::string jsonOf(const ListedEntry& e) {
    // Any type character other than 'f', 'd' or 'l' becomes "unknown", so '?' entries still give a
    // complete object.
    const char* type = e.type == 'f' ? "file" : e.type == 'd' ? "directory" : e.type == 'l' ? "link" : "unknown";
    JsonObject object;
    object.text("name", e.name).text("type", type);
    // A directory's size is JSON null rather than 0, which matches the "-" of the text form.
    if (e.type == 'd') {
        object.null("size");
    } else {
        object.number("size", e.size);
    }
    if (e.type == 'l') object.text("target", e.target);
    if (e.contentSize) object.number("contentSize", *e.contentSize);
    if (!e.damage.empty()) object.text("damage", e.damage);
    return object.str();
}

}  // namespace

void printListing(std::vector<ListedEntry> entries, bool json) {
    // Names compare byte by byte, so ASCII uppercase names sort before lowercase ones.
    std::sort(entries.begin(), entries.end(),
              [](const ListedEntry& a, const ListedEntry& b) { return a.name < b.name; });
    if (!json) {
        for (const ListedEntry& e : entries) printText(e);
        return;
    }
    std::vector<std::string> items;
    for (const ListedEntry& e : entries) items.push_back(jsonOf(e));
    std::printf("%s\n", jsonArray(items).c_str());
}
