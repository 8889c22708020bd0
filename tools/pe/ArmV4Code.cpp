/*
 * Refuses code an ARMv4 core cannot run in an ELF image's executable segments. Mapping symbols,
 * sorted by address, split each segment into runs of ARM code, Thumb code or data. A Thumb run
 * fails at once, and each ARM run is scanned word by word for the register forms of bx and blx.
 * Data runs are skipped. The first finding stops the check, and `error` names its address.
 */
#include "ArmV4Code.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace pe {
namespace {

enum class Kind { arm, thumb, data };

struct Mapping {
    std::uint32_t address;
    Kind kind;
};

/// The kind a mapping symbol ("$a", "$t", "$d", or one with a ".suffix") marks, if it is one.
bool mappingKind(const std::string& name, Kind& kind) {
    // Accepts "$a", "$t" and "$d" alone or followed by "." and anything; a name like "$ab" is not
    // a mapping symbol.
    if (name.size() < 2 || name[0] != '$' || (name.size() > 2 && name[2] != '.')) return false;
    switch (name[1]) {
        case 'a': kind = Kind::arm; return true;
        case 't': kind = Kind::thumb; return true;
        case 'd': kind = Kind::data; return true;
        default: return false;
    }
}

std::vector<Mapping> mappings(const ElfImage& image) {
    std::vector<Mapping> list;
    for (const ElfSymbol& symbol : image.symbols) {
        Kind kind;
        // Section 0 marks an undefined symbol, which says nothing about the image's bytes.
        if (symbol.section != 0 && mappingKind(symbol.name, kind)) list.push_back({symbol.value, kind});
    }
    // The sort is stable, so symbols at one address keep their table order. The earlier ones then
    // make empty runs that are skipped, and the last one decides the run.
    std::stable_sort(list.begin(), list.end(), [](const Mapping& a, const Mapping& b) { return a.address < b.address; });
    return list;
}

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

/// Checks the ARM words of [begin, end) in `segment`.
bool checkRange(const ElfImage& image, const ElfSegment& segment, std::uint32_t begin, std::uint32_t end,
                std::string& error) {
    // The tail past fileSize has no bytes in the file to read. The parser checked that fileOffset
    // plus fileSize lies within the file.
    end = std::min(end, segment.address + segment.fileSize);
    // Starts at the next word boundary, for example 0x1002 becomes 0x1004. A last word that would
    // cross `end` is not read.
    for (std::uint32_t address = (begin + 3) & ~3u; address + 4 <= end; address += 4) {
        std::uint32_t word = *readLe(image.file, segment.fileOffset + (address - segment.address), 4);
        // Condition 0xF is the unconditional space and is skipped. The mask keeps the register
        // forms 0x012FFF1m (bx) and 0x012FFF3m (blx), for example 0xE12FFF1E, bx lr; bit 5 tells
        // the two apart.
        if ((word >> 28) == 0xF || (word & 0x0FFFFFD0) != 0x012FFF10) continue;
        error = std::string((word & 0x20) != 0 ? "a blx" : "a bx") + " at " + hex(address) +
                ", which an ARMv4 processor cannot run";
        return false;
    }
    return true;
}

}  // namespace

bool checkArmV4(const ElfImage& image, std::string& error) {
    std::vector<Mapping> list = mappings(image);
    for (const ElfSegment& segment : image.segments) {
        if ((segment.flags & segmentExecute) == 0) continue;
        std::uint32_t segmentEnd = segment.address + segment.memorySize;
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::uint32_t begin = list[i].address;
            // A run lasts until the next mapping symbol. The last symbol's run lasts until the
            // segment's end in memory, and a next symbol beyond the segment is clamped by the min.
            std::uint32_t end = i + 1 < list.size() ? list[i + 1].address : segmentEnd;
            if (begin < segment.address || begin >= segmentEnd || begin == end) continue;
            if (list[i].kind == Kind::thumb) {
                error = "Thumb code at " + hex(begin) + ", which an ARMv4 processor cannot run";
                return false;
            }
            if (list[i].kind == Kind::arm && !checkRange(image, segment, begin, std::min(end, segmentEnd), error)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace pe
