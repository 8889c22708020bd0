// A fully linked 32-bit little-endian ARM ELF executable, as the linker leaves the
// handheld program: its loadable segments, its sections and its symbols.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Bytes.h"

namespace pe {

struct ElfSegment {
    std::uint32_t address;
    std::uint32_t fileOffset;
    std::uint32_t fileSize;
    std::uint32_t memorySize;
    std::uint32_t flags;  // PF_X 1, PF_W 2, PF_R 4
};

struct ElfSection {
    std::string name;
    std::uint32_t type;
    std::uint32_t fileOffset;
    std::uint32_t size;
};

struct ElfSymbol {
    std::string name;
    std::uint32_t value;
    std::uint16_t section;  // 0: undefined
};

struct ElfImage {
    Bytes file;
    std::uint32_t entry = 0;
    std::vector<ElfSegment> segments;  // PT_LOAD only, in file order
    std::vector<ElfSection> sections;
    std::vector<ElfSymbol> symbols;

    /// The section called `name`, or null.
    const ElfSection* section(const std::string& name) const;
};

inline constexpr std::uint32_t segmentExecute = 1;
inline constexpr std::uint32_t segmentWrite = 2;

/// Parses `file` into `image`. Refuses, with a line in `error`, anything that is not
/// a little-endian 32-bit ARM executable or whose tables reach past the file.
bool parseElf(Bytes file, ElfImage& image, std::string& error);

}  // namespace pe
