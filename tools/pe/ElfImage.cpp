/*
 * Parses a 32-bit little-endian ARM ELF executable into an ElfImage in four stages: header,
 * loadable segments, section headers with their names, and the symbols of every symbol table. Each
 * stage checks its tables' offsets and sizes against the file before reading from them. The
 * unchecked `*readLe` dereferences here and in later users of the image depend on those checks.
 * The first failure stops the parse with one line in `error`.
 */
#include "ElfImage.h"

#include <cstring>

namespace pe {
namespace {

// Standard ELF values: machine EM_ARM, type ET_EXEC, segment PT_LOAD, and section types SHT_SYMTAB
// and SHT_NOBITS.
constexpr std::uint16_t machineArm = 40;
constexpr std::uint16_t typeExecutable = 2;
constexpr std::uint32_t programLoad = 1;
constexpr std::uint32_t sectionSymbols = 2;
constexpr std::uint32_t sectionNoBits = 8;

/// Reads the NUL-terminated name at `offset` of the string table at [start, start+size).
bool readName(const Bytes& file, std::uint32_t start, std::uint32_t size, std::uint32_t offset, std::string& name) {
    if (offset >= size) return false;
    const char* begin = reinterpret_cast<const char*>(file.data()) + start + offset;
    const void* end = std::memchr(begin, 0, size - offset);
    if (end == nullptr) return false;
    name.assign(begin, static_cast<const char*>(end));
    return true;
}

// Written as a subtraction, so that a large offset plus size cannot wrap around and pass.
bool inFile(const Bytes& file, std::uint64_t offset, std::uint64_t size) {
    return offset <= file.size() && size <= file.size() - offset;
}

bool readHeader(const Bytes& file, ElfImage& image, std::string& error) {
    // The ELF magic, then class 1 (32-bit) and data 1 (little-endian). The 52-byte minimum is the
    // ELF32 header size, so every header read below stays in range.
    static const std::uint8_t ident[] = {0x7F, 'E', 'L', 'F', 1, 1};
    if (file.size() < 52 || std::memcmp(file.data(), ident, sizeof ident) != 0) {
        error = "not a 32-bit little-endian ELF file";
        return false;
    }
    if (*readLe(file, 18, 2) != machineArm) {
        error = "an ELF file for machine " + std::to_string(*readLe(file, 18, 2)) + ", not ARM (40)";
        return false;
    }
    if (*readLe(file, 16, 2) != typeExecutable) {
        error = "not a linked executable (ELF type " + std::to_string(*readLe(file, 16, 2)) + ")";
        return false;
    }
    image.entry = *readLe(file, 24, 4);
    return true;
}

bool readSegments(const Bytes& file, ElfImage& image, std::string& error) {
    // e_phoff, e_phentsize and e_phnum. An entry size of at least 32 keeps each entry's reads up
    // to +24 inside it, and the product is taken in 64 bits.
    std::uint32_t offset = *readLe(file, 28, 4);
    std::uint32_t entrySize = *readLe(file, 42, 2);
    std::uint32_t count = *readLe(file, 44, 2);
    if (count != 0 && (entrySize < 32 || !inFile(file, offset, std::uint64_t{entrySize} * count))) {
        error = "the program header table lies outside the file";
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t at = offset + i * entrySize;
        // An empty segment (a linker script's segment that got no sections) maps nothing.
        if (*readLe(file, at, 4) != programLoad || *readLe(file, at + 20, 4) == 0) continue;
        // p_vaddr, p_offset, p_filesz, p_memsz and p_flags.
        ElfSegment segment{*readLe(file, at + 8, 4), *readLe(file, at + 4, 4), *readLe(file, at + 16, 4),
                           *readLe(file, at + 20, 4), *readLe(file, at + 24, 4)};
        // Requiring fileSize no greater than memorySize means the file bytes always fit in the
        // segment's memory image.
        if (!inFile(file, segment.fileOffset, segment.fileSize) || segment.fileSize > segment.memorySize) {
            error = "a loadable segment at " + std::to_string(segment.address) + " lies outside the file";
            return false;
        }
        image.segments.push_back(segment);
    }
    return true;
}

bool readSections(const Bytes& file, ElfImage& image, std::string& error) {
    // e_shoff, e_shentsize, e_shnum and e_shstrndx. An ELF32 section header is 40 bytes.
    std::uint32_t offset = *readLe(file, 32, 4);
    std::uint32_t entrySize = *readLe(file, 46, 2);
    std::uint32_t count = *readLe(file, 48, 2);
    std::uint32_t namesIndex = *readLe(file, 50, 2);
    if (count == 0) return true;
    if (entrySize < 40 || !inFile(file, offset, std::uint64_t{entrySize} * count) || namesIndex >= count) {
        error = "the section header table lies outside the file";
        return false;
    }
    auto field = [&](std::uint32_t index, std::uint32_t at) { return *readLe(file, offset + index * entrySize + at, 4); };
    std::uint32_t namesStart = field(namesIndex, 16), namesSize = field(namesIndex, 20);
    if (!inFile(file, namesStart, namesSize)) {
        error = "the section name table lies outside the file";
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        // sh_type, sh_offset and sh_size, with the name read from sh_name next. A NOBITS section
        // takes no file bytes, so only its name is checked.
        ElfSection section{{}, field(i, 4), field(i, 16), field(i, 20)};
        if (!readName(file, namesStart, namesSize, field(i, 0), section.name) ||
            (section.type != sectionNoBits && !inFile(file, section.fileOffset, section.size))) {
            error = "section " + std::to_string(i) + " lies outside the file";
            return false;
        }
        image.sections.push_back(section);
    }
    return true;
}

bool readSymbols(const Bytes& file, ElfImage& image, std::string& error) {
    for (std::size_t i = 0; i < image.sections.size(); ++i) {
        const ElfSection& table = image.sections[i];
        if (table.type != sectionSymbols) continue;
        // sh_link at +24 is read again from the section table, whose bounds readSections checked,
        // because ElfSection keeps no link.
        std::uint32_t link = *readLe(file, *readLe(file, 32, 4) + i * *readLe(file, 46, 2) + 24, 4);
        // A NOBITS string table is refused because its offset and size were never checked against
        // the file.
        if (link >= image.sections.size() || image.sections[link].type == sectionNoBits) {
            error = "the symbol table names no string table";
            return false;
        }
        const ElfSection& strings = image.sections[link];
        // Each ELF32 symbol takes 16 bytes: st_name at 0, st_value at 4 and st_shndx at 14. A
        // partial entry at the end is ignored.
        for (std::uint32_t at = table.fileOffset; at + 16 <= table.fileOffset + table.size; at += 16) {
            ElfSymbol symbol{{}, *readLe(file, at + 4, 4), static_cast<std::uint16_t>(*readLe(file, at + 14, 2))};
            if (!readName(file, strings.fileOffset, strings.size, *readLe(file, at, 4), symbol.name)) {
                error = "a symbol's name lies outside the string table";
                return false;
            }
            image.symbols.push_back(std::move(symbol));
        }
    }
    return true;
}

}  // namespace

// A linear search: the first section with the name, or null when there is none.
const ElfSection* ElfImage::section(const std::string& name) const {
    for (const ElfSection& s : sections) {
        if (s.name == name) return &s;
    }
    return nullptr;
}

bool parseElf(Bytes file, ElfImage& image, std::string& error) {
    // Reset first, so nothing from an earlier parse stays. On failure the image keeps what the
    // stages before the failure read, but no file bytes.
    image = ElfImage{};
    if (!readHeader(file, image, error) || !readSegments(file, image, error) || !readSections(file, image, error) ||
        !readSymbols(file, image, error)) {
        return false;
    }
    image.file = std::move(file);
    return true;
}

}  // namespace pe
