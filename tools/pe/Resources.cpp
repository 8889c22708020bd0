/*
 * Reads the entries of a .res file and builds a PE resource section from them. parseResFile walks
 * each entry's header: data size, header size, type and name ids, then 4-aligned fields that
 * include the language, then the data padded to 4. buildResourceSection nests the resources into a
 * type, name and language map sorted by IdOrder. Builder writes the type directory, then each
 * type's name directory with its language directories, and records the offsets of named entries
 * and data leaves. strings() and data() must run last, in that order, to append the names and the
 * data and patch those offsets.
 */
#include "Resources.h"

#include <algorithm>
#include <map>

namespace pe {
namespace {

/// Reads a type or name field at `offset` (0xFFFF then a number, or a NUL-terminated
/// wide name), advancing `offset`. False past `end`.
bool readId(const Bytes& file, std::size_t& offset, std::size_t end, ResourceId& id) {
    auto first = readLe(file, offset, 2);
    // The field must end within the header as well as within the file.
    if (!first || offset + 2 > end) return false;
    // 0xFFFF marks a numeric id in the next two bytes. Anything else begins a NUL-terminated
    // UTF-16 name.
    if (*first == 0xFFFF) {
        auto number = readLe(file, offset + 2, 2);
        if (!number || offset + 4 > end) return false;
        id.number = static_cast<std::uint16_t>(*number);
        offset += 4;
        return true;
    }
    for (;;) {
        auto unit = readLe(file, offset, 2);
        if (!unit || offset + 2 > end) return false;
        offset += 2;
        if (*unit == 0) return true;
        id.name.push_back(static_cast<char16_t>(*unit));
    }
}

std::u16string upper(const std::u16string& text) {
    std::u16string out = text;
    for (char16_t& c : out) {
        // Only ASCII letters are folded, so names that differ only in ASCII case become the same
        // map key and one of them is kept.
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    }
    return out;
}

/// The order the format asks for: names (case-insensitively) before numbers.
struct IdOrder {
    bool operator()(const ResourceId& a, const ResourceId& b) const {
        // A named id sorts before any numbered one.
        if (a.name.empty() != b.name.empty()) return !a.name.empty();
        if (!a.name.empty()) return upper(a.name) < upper(b.name);
        return a.number < b.number;
    }
};

using Languages = std::map<std::uint16_t, const Bytes*>;
using Names = std::map<ResourceId, Languages, IdOrder>;
using Types = std::map<ResourceId, Names, IdOrder>;

struct Builder {
    Bytes out;
    // The section's RVA. It is added only to data entries' data addresses; every other link in the
    // tree is an offset within the section.
    std::uint32_t rva;
    std::vector<std::pair<std::size_t, const ResourceId*>> namedEntries;  // entry offset, name to point at
    std::vector<std::pair<std::size_t, const Bytes*>> dataEntries;         // data entry offset, data

    /// Writes a directory of `count` entries; returns the offset of its first entry.
    template <class Map>
    std::size_t directory(const Map& entries) {
        // Because the map orders names first, the entries are written names then numbers, matching
        // the counts at offsets 12 and 14. The first 12 header bytes stay zero.
        std::size_t named = std::count_if(entries.begin(), entries.end(), [](const auto& e) { return !e.first.name.empty(); });
        std::size_t at = out.size();
        out.resize(at + 16 + 8 * entries.size(), 0);
        writeLe(out, at + 12, static_cast<std::uint32_t>(named), 2);
        writeLe(out, at + 14, static_cast<std::uint32_t>(entries.size() - named), 2);
        std::size_t entry = at + 16;
        for (const auto& e : entries) {
            // Numeric entries get their id now. Named entries are patched by strings() once the
            // name has a place.
            if (e.first.name.empty()) writeLe(out, entry, e.first.number, 4);
            else namedEntries.push_back({entry, &e.first});
            entry += 8;
        }
        return at + 16;
    }

    void languages(std::size_t entry, const Languages& list) {
        // Points the parent entry at this directory, with the high bit marking a subdirectory.
        writeLe(out, entry + 4, 0x80000000u | static_cast<std::uint32_t>(out.size()), 4);
        std::size_t at = out.size();
        out.resize(at + 16 + 8 * list.size(), 0);
        writeLe(out, at + 14, static_cast<std::uint32_t>(list.size()), 2);
        std::size_t e = at + 16;
        for (const auto& [language, data] : list) {
            writeLe(out, e, language, 4);
            // The leaf's high bit stays clear, marking a data entry. data() fills in its offset.
            dataEntries.push_back({e, data});
            e += 8;
        }
    }

    void names(std::size_t entry, const Names& list) {
        writeLe(out, entry + 4, 0x80000000u | static_cast<std::uint32_t>(out.size()), 4);
        std::size_t e = directory(list);
        for (const auto& [name, langs] : list) {
            languages(e, langs);
            e += 8;
        }
    }

    void strings() {
        for (const auto& [entry, id] : namedEntries) {
            // The high bit marks a name. The string is its length in UTF-16 units followed by the
            // units, with no NUL.
            writeLe(out, entry, 0x80000000u | static_cast<std::uint32_t>(out.size()), 4);
            appendLe(out, static_cast<std::uint32_t>(id->name.size()), 2);
            for (char16_t c : id->name) appendLe(out, c, 2);
        }
        // The padding keeps the 16-byte data entries that follow on 4-byte boundaries.
        out.resize(alignUp(static_cast<std::uint32_t>(out.size()), 4), 0);
    }

    void data() {
        std::vector<std::size_t> records;
        for (const auto& [entry, bytes] : dataEntries) {
            // All 16-byte data entries are written before any data, so the entries form one block.
            writeLe(out, entry + 4, static_cast<std::uint32_t>(out.size()), 4);
            records.push_back(out.size());
            out.resize(out.size() + 16, 0);
        }
        for (std::size_t i = 0; i < dataEntries.size(); ++i) {
            const Bytes& bytes = *dataEntries[i].second;
            // The data entry holds an RVA, so rva is added here. Size is unpadded; the codepage
            // and reserved words stay zero.
            writeLe(out, records[i], rva + static_cast<std::uint32_t>(out.size()), 4);
            writeLe(out, records[i] + 4, static_cast<std::uint32_t>(bytes.size()), 4);
            out.insert(out.end(), bytes.begin(), bytes.end());
            out.resize(alignUp(static_cast<std::uint32_t>(out.size()), 4), 0);
        }
    }
};

}  // namespace

bool parseResFile(const Bytes& file, std::vector<Resource>& resources, std::string& error) {
    resources.clear();
    std::size_t offset = 0;
    while (offset < file.size()) {
        auto dataSize = readLe(file, offset, 4), headerSize = readLe(file, offset + 4, 4);
        // end is where the header stops and the data begins.
        std::size_t end = offset + (headerSize ? *headerSize : 0);
        Resource resource;
        std::size_t field = offset + 8;
        // Comparing dataSize against the bytes left after end avoids an overflowing sum.
        if (!dataSize || !headerSize || *headerSize < 32 || end > file.size() || *dataSize > file.size() - end ||
            !readId(file, field, end, resource.type) || !readId(file, field, end, resource.name)) {
            error = "a damaged resource entry at offset " + std::to_string(offset);
            return false;
        }
        // The fields after the name are aligned to 4 relative to the entry's start. The language
        // sits after the 4-byte data version and 2-byte memory flags. Example: two numeric ids put
        // field at offset+16, and the language is read at offset+22.
        field = (field - offset + 3) / 4 * 4 + offset;
        auto language = readLe(file, field + 6, 2);
        if (!language || field + 16 > end) {
            error = "a damaged resource entry at offset " + std::to_string(offset);
            return false;
        }
        resource.language = static_cast<std::uint16_t>(*language);
        resource.data.assign(file.begin() + end, file.begin() + end + *dataSize);
        // The file starts with an empty entry that marks it as a 32-bit resource file.
        if (!(*dataSize == 0 && resource.type.name.empty() && resource.type.number == 0)) resources.push_back(std::move(resource));
        // Example: a 32-byte header with 5 data bytes moves on 40 bytes from the entry's start.
        offset = alignUp(static_cast<std::uint32_t>(end + *dataSize), 4);
    }
    return true;
}

Bytes buildResourceSection(std::vector<Resource> resources, std::uint32_t rva) {
    Types types;
    // Resources repeating a type, name and language keep only the last. The pointers refer to this
    // function's copy of resources, which outlives builder.
    for (const Resource& r : resources) types[r.type][r.name][r.language] = &r.data;
    Builder builder{{}, rva, {}, {}};
    std::size_t entry = builder.directory(types);
    for (const auto& [type, names] : types) {
        builder.names(entry, names);
        entry += 8;
    }
    builder.strings();
    builder.data();
    return builder.out;
}

}  // namespace pe
