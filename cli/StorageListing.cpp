/*
 * Lists a folder through the platform's find-first and find-next calls with the pattern
 * "folder\*". A failed search means either an empty folder or a missing one. In that case the
 * folder is looked up in its parent's listing, with ASCII case folded, to tell a missing folder
 * and a file apart from an empty folder. Each entry found is appended to the caller's vector as
 * 'd' or 'f' with its UTF-8 name.
 */
#include "cli/StorageListing.h"

#include <optional>

#include "host/CodePage.h"
#include "platform/files.h"

namespace {

/// The folder's entries; none when the role finds nothing, which it answers alike for
/// an empty folder and a missing one.
std::optional<std::vector<platform::FindData>> findAll(const std::u16string& folder) {
    platform::FindData found{};
    // For example, "\Storage Card\d" becomes "\Storage Card\d\*", and the root "" becomes "\*".
    std::u16string pattern = folder + u"\\*";
    platform::Handle search = platform::findFirstFile(pattern.c_str(), &found);
    if (search == platform::invalidHandle) return std::nullopt;
    std::vector<platform::FindData> all{found};
    while (platform::findNextFile(search, &found)) all.push_back(found);
    // The handle is closed only here, after a first find succeeded; a failed first find leaves
    // nothing open.
    platform::findClose(search);
    return all;
}

/// ASCII letters folded, as the object store matches names.
std::u16string folded(std::u16string text) {
    for (char16_t& c : text) {
        // Only A to Z are folded; other characters, including non-ASCII letters, stay as they are.
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return text;
}

/// The folder's own entry in its parent's enumeration.
std::optional<platform::FindData> entryInParent(const std::u16string& folder) {
    std::size_t cut = folder.find_last_of(u"\\/");
    // "\Storage Card" cuts at 0, giving parent "" (the root) and leaf "Storage Card"; a name with
    // no separator also has the root as its parent.
    std::u16string parent = cut == std::u16string::npos ? u"" : folder.substr(0, cut);
    std::u16string leaf = cut == std::u16string::npos ? folder : folder.substr(cut + 1);
    for (const platform::FindData& e : findAll(parent).value_or(std::vector<platform::FindData>{})) {
        if (folded(e.name) == folded(leaf)) return e;
    }
    return std::nullopt;
}

}  // namespace

bool listStorageFolder(const std::u16string& folder, std::vector<ListedEntry>& entries, std::string& error) {
    std::optional<std::vector<platform::FindData>> all = findAll(folder);
    // The root is never checked against a parent, so a root that finds nothing lists no entries
    // and succeeds.
    if (!all && !folder.empty()) {
        std::optional<platform::FindData> self = entryInParent(folder);
        if (!self) {
            error = "no such folder";
            return false;
        }
        if ((self->attributes & platform::attributeDirectory) == 0) {
            error = "not a directory";
            return false;
        }
    }
    // A folder found in its parent as a directory, but with nothing inside, adds no entries and
    // still returns true. `entries` is appended to, not cleared.
    for (const platform::FindData& e : all.value_or(std::vector<platform::FindData>{})) {
        ListedEntry entry;
        entry.type = (e.attributes & platform::attributeDirectory) != 0 ? 'd' : 'f';
        entry.name = host::toUtf8(e.name);
        entries.push_back(entry);
    }
    return true;
}
