/*
 * Reads the import records from the ".tembrel.imports" section, checks them against the image's
 * writable data, and groups them into one entry per DLL. readImports runs three steps in order.
 * readRecords decodes the section into flat records, each a 4-byte slot address followed by a DLL
 * name and a function name, both NUL-terminated and padded together to a 4-byte boundary.
 * checkSlots requires each slot to be word-aligned inside file-backed writable data. groupByDll
 * then sorts the records by slot and merges them into consecutive runs, each ending in a zero
 * word.
 */
#include "ImportRecords.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace pe {
namespace {

struct Record {
    std::uint32_t slot;
    std::string dll;
    std::string function;
};

/// The C string at `offset` of `section`'s bytes, advancing `offset` past its NUL.
bool readString(const ElfImage& image, const ElfSection& section, std::uint32_t& offset, std::string& text) {
    if (offset >= section.size) return false;
    const char* begin = reinterpret_cast<const char*>(image.file.data()) + section.fileOffset + offset;
    // The search is bounded by the bytes left in the section, so a name missing its NUL fails
    // instead of reading past the section.
    const void* end = std::memchr(begin, 0, section.size - offset);
    if (end == nullptr) return false;
    text.assign(begin, static_cast<const char*>(end));
    offset += static_cast<std::uint32_t>(text.size() + 1);
    // An empty name counts as damage, so a record with an empty DLL or function name is refused.
    return !text.empty();
}

bool readRecords(const ElfImage& image, const ElfSection& section, std::vector<Record>& records, std::string& error) {
    std::uint32_t offset = 0;
    while (offset < section.size) {
        Record record;
        auto slot = readLe(image.file, std::uint64_t{section.fileOffset} + offset, 4);
        offset += 4;
        // The check that offset stays within the section catches a slot word cut short at the
        // section's end.
        if (offset > section.size || !slot || !readString(image, section, offset, record.dll) ||
            !readString(image, section, offset, record.function)) {
            error = "a damaged import record at offset " + std::to_string(offset) + " of .tembrel.imports";
            return false;
        }
        record.slot = *slot;
        // Example: a record at offset 0 holds 4 slot bytes, "coredll.dll" plus NUL (12) and
        // "Sleep" plus NUL (6), which ends at 22. The next record then starts at 24.
        offset = (offset + 3) & ~3u;
        records.push_back(std::move(record));
    }
    return true;
}

/// The image's word at `address` in writable file-backed data, if there is one.
bool dataWord(const ElfImage& image, std::uint32_t address, std::uint32_t& word) {
    for (const ElfSegment& s : image.segments) {
        // Only writable segments count, and the whole word must lie in the file-backed part, not
        // the zero-filled tail. Example: a segment at 0x20000 with fileSize 0x100 accepts 0x200FC
        // (0xFC+4=0x100) but not 0x20100.
        if ((s.flags & segmentWrite) == 0 || address < s.address || address - s.address + 4 > s.fileSize) continue;
        word = *readLe(image.file, s.fileOffset + (address - s.address), 4);
        return true;
    }
    return false;
}

bool checkSlots(const ElfImage& image, const std::vector<Record>& records, std::string& error) {
    std::uint32_t word;
    for (const Record& record : records) {
        if ((record.slot & 3) != 0 || !dataWord(image, record.slot, word)) {
            error = "the slot of " + record.dll + "!" + record.function + " lies outside the image's data";
            return false;
        }
    }
    return true;
}

bool groupByDll(const ElfImage& image, std::vector<Record> records, std::vector<ImportedDll>& dlls, std::string& error) {
    // After sorting by address, each DLL's slots must come one after another in the list.
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.slot < b.slot; });
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& record = records[i];
        // A record extends the current DLL only when it names the same DLL and its slot directly
        // follows the last one. Example: firstSlot 0x21000 with two functions expects 0x21008. Two
        // records for one slot fail this test and are then refused as not consecutive.
        bool continues = !dlls.empty() && dlls.back().name == record.dll &&
                         record.slot == dlls.back().firstSlot + 4 * dlls.back().functions.size();
        if (!continues) {
            // A run that starts anew for a DLL already seen means its slots are split by another
            // DLL's or by a hole.
            for (const ImportedDll& dll : dlls) {
                if (dll.name == record.dll) {
                    error = "the slots of " + record.dll + " are not consecutive (at " + record.function + ")";
                    return false;
                }
            }
            dlls.push_back({record.dll, record.slot, {}});
        }
        dlls.back().functions.push_back(record.function);
        bool last = i + 1 == records.size() || records[i + 1].dll != record.dll;
        std::uint32_t terminator;
        // The word after a DLL's last slot must read zero in the file and must not be claimed by
        // another record. Example: slots 0x21000 and 0x21004 need 0x21008 to be zero and unused.
        if (last && (!dataWord(image, record.slot + 4, terminator) || terminator != 0 ||
                     (i + 1 < records.size() && records[i + 1].slot == record.slot + 4))) {
            error = "the slots of " + record.dll + " lack their zero terminator";
            return false;
        }
    }
    return true;
}

}  // namespace

bool readImports(const ElfImage& image, std::vector<ImportedDll>& dlls, std::string& error) {
    dlls.clear();
    const ElfSection* section = image.section(".tembrel.imports");
    // An image without the section has no imports; this is success with an empty list.
    if (section == nullptr) return true;
    std::vector<Record> records;
    return readRecords(image, *section, records, error) && checkSlots(image, records, error) &&
           groupByDll(image, std::move(records), dlls, error);
}

}  // namespace pe
