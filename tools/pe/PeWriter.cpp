/*
 * Turns the ELF's loadable segments into PE sections, adds an import section and an optional
 * resource section after them, and serialises the whole executable. writePe checks the segments
 * and maps each one to a section whose RVA is its address minus the image base. It places .idata
 * on the next page and fills the program's import slots as it does so. It then places .rsrc,
 * copies the changed segment bytes back into the ELF, assigns file offsets and writes the DOS
 * header, PE and COFF headers, optional header, section table and section data. Slots are filled
 * before the copy back, and the copy back comes before placeInFile pads the data.
 */
#include "PeWriter.h"

#include <algorithm>
#include <cstdio>

namespace pe {
namespace {

constexpr std::uint32_t sectionAlignment = 0x1000;
constexpr std::uint32_t fileAlignment = 0x200;
constexpr std::uint32_t peHeaderOffset = 0x40;
// 96 bytes of fixed fields plus 16 data directories of 8 bytes each.
constexpr std::uint32_t optionalHeaderSize = 224;
/// A Windows CE process lives in a 32 MiB slot; an image must end within it.
constexpr std::uint32_t imageLimit = 0x02000000;

constexpr std::uint32_t codeFlags = 0x60000020;      // code, execute, read
constexpr std::uint32_t readOnlyFlags = 0x40000040;  // initialised data, read
constexpr std::uint32_t dataFlags = 0xC0000040;      // initialised data, read, write

struct Section {
    std::string name;
    std::uint32_t rva;
    std::uint32_t virtualSize;
    Bytes data;
    std::uint32_t flags;
    std::uint32_t fileOffset = 0;
};

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

bool checkSegments(const ElfImage& image, const PeOptions& options, std::string& error) {
    // The first page above the image base holds the headers. With the gap check below, the first
    // segment must start exactly at imageBase + 0x1000.
    std::uint32_t previousEnd = options.imageBase + sectionAlignment;  // the headers' page
    bool entryInCode = false;
    for (const ElfSegment& s : image.segments) {
        std::uint64_t end = std::uint64_t{s.address} + s.memorySize;
        // end is computed in 64 bits so address plus memorySize cannot wrap. With the default base
        // 0x10000, segments must end by 0x02010000.
        if (s.address < previousEnd || s.address % sectionAlignment != 0 || end > options.imageBase + imageLimit) {
            error = "a segment at " + hex(s.address) + " lies outside the image, overlaps another or is not page-aligned";
            return false;
        }
        // The loader maps the sections one after the other, without gaps.
        if (s.address != alignUp(previousEnd, sectionAlignment)) {
            error = "a segment at " + hex(s.address) + " leaves a gap after the one before it";
            return false;
        }
        // previousEnd keeps the unaligned end. The next segment must start at its page-rounded
        // value: an end of 0x12345 requires the next segment at 0x13000.
        previousEnd = static_cast<std::uint32_t>(end);
        // The entry point must fall inside the memory range of an executable segment. This fails
        // when there are no segments, so the writer can rely on at least one section.
        entryInCode |= (s.flags & segmentExecute) != 0 && image.entry >= s.address && image.entry < end;
    }
    if (!entryInCode) {
        error = "the entry point " + hex(image.entry) + " lies outside the code";
        return false;
    }
    return true;
}

std::vector<Section> segmentSections(const ElfImage& image, const PeOptions& options) {
    std::vector<Section> sections;
    for (const ElfSegment& s : image.segments) {
        // Execute wins over write when naming the section. The virtual size is the memory size
        // while the data holds only the file-backed bytes, so the loader zero-fills the tail.
        bool code = (s.flags & segmentExecute) != 0, writable = (s.flags & segmentWrite) != 0;
        auto first = image.file.begin() + s.fileOffset;
        sections.push_back({code ? ".text" : writable ? ".data" : ".rdata", s.address - options.imageBase,
                            s.memorySize, Bytes(first, first + s.fileSize),
                            code ? codeFlags : writable ? dataFlags : readOnlyFlags});
    }
    return sections;
}

/// Where the slot at `address` lies in `sections`' bytes.
std::uint8_t* slotBytes(std::vector<Section>& sections, std::uint32_t rva) {
    for (Section& s : sections) {
        // A pointer is returned only when all four bytes of the slot lie within one section's
        // file-backed data.
        if (rva >= s.rva && rva - s.rva + 4 <= s.data.size()) return s.data.data() + (rva - s.rva);
    }
    return nullptr;
}

/// The import section at `rva`: descriptors, lookup tables, hint/name entries and DLL
/// names. Fills each import address slot with its hint/name entry, as the loader expects
/// to find it before binding.
Section importSection(const std::vector<ImportedDll>& dlls, std::uint32_t rva, std::vector<Section>& sections,
                      const PeOptions& options) {
    // The layout starts with one 20-byte descriptor per DLL plus an all-zero terminator descriptor
    // (2 DLLs give 60 bytes). Then comes each DLL's lookup table of (functions + 1) words with a
    // zero word at the end. The hint/name entries and DLL names follow.
    Bytes data((dlls.size() + 1) * 20, 0);
    std::vector<std::uint32_t> lookupAt;
    for (const ImportedDll& dll : dlls) {
        lookupAt.push_back(static_cast<std::uint32_t>(data.size()));
        data.resize(data.size() + (dll.functions.size() + 1) * 4, 0);
    }
    for (std::size_t d = 0; d < dlls.size(); ++d) {
        for (std::size_t f = 0; f < dlls[d].functions.size(); ++f) {
            std::uint32_t entry = rva + static_cast<std::uint32_t>(data.size());
            appendLe(data, 0, 2);  // no hint: the names decide
            data.insert(data.end(), dlls[d].functions[f].begin(), dlls[d].functions[f].end());
            // Each entry is a 2-byte hint, the name and a NUL, padded to an even size.
            // "GetTickCount" takes 2+12+1 = 15 bytes, rounded to 16.
            data.resize(alignUp(static_cast<std::uint32_t>(data.size()) + 1, 2), 0);
            // The lookup entry and the program's slot both hold the hint/name RVA. Its high bit is
            // clear, which marks an import by name.
            writeLe(data, lookupAt[d] + 4 * f, entry, 4);
            std::uint8_t* slot = slotBytes(sections, dlls[d].firstSlot + 4 * static_cast<std::uint32_t>(f) - options.imageBase);
            for (int i = 0; i < 4; ++i) slot[i] = static_cast<std::uint8_t>(entry >> (8 * i));
        }
        std::uint32_t nameAt = rva + static_cast<std::uint32_t>(data.size());
        data.insert(data.end(), dlls[d].name.begin(), dlls[d].name.end());
        data.resize(alignUp(static_cast<std::uint32_t>(data.size()) + 1, 4), 0);
        writeLe(data, d * 20 + 0, rva + lookupAt[d], 4);  // OriginalFirstThunk
        writeLe(data, d * 20 + 12, nameAt, 4);
        // TimeDateStamp (offset 4) and ForwarderChain (offset 8) stay zero. FirstThunk points into
        // the program's own data, where the slots live, not into .idata.
        writeLe(data, d * 20 + 16, dlls[d].firstSlot - options.imageBase, 4);  // FirstThunk
    }
    // The virtual size is the unpadded size. placeInFile pads the raw data later.
    return {".idata", rva, static_cast<std::uint32_t>(data.size()), data, readOnlyFlags};
}

struct Directory {
    std::uint32_t rva = 0, size = 0;
};

struct Layout {
    std::vector<Section> sections;
    Directory imports, resources, addressTable;
    std::uint32_t headersSize = 0, imageSize = 0;
};

void placeInFile(Layout& layout) {
    // The size is the 0x40 DOS header, 4 signature bytes, the 20-byte COFF header, the optional
    // header and 40 bytes per section header. With 4 sections that is 472 bytes, rounded to 0x200.
    std::uint32_t headers = peHeaderOffset + 4 + 20 + optionalHeaderSize + 40 * static_cast<std::uint32_t>(layout.sections.size());
    layout.headersSize = alignUp(headers, fileAlignment);
    std::uint32_t offset = layout.headersSize;
    for (Section& s : layout.sections) {
        s.data.resize(alignUp(static_cast<std::uint32_t>(s.data.size()), fileAlignment), 0);
        // A section with no raw bytes gets file offset 0 and takes no room in the file.
        s.fileOffset = s.data.empty() ? 0 : offset;
        offset += static_cast<std::uint32_t>(s.data.size());
        // Each pass overwrites imageSize, so it ends as the page-rounded end of the last section.
        // Example: RVA 0x5000 with virtual size 0x234 gives 0x6000. The max with 1 still counts a
        // page for an empty section.
        layout.imageSize = alignUp(s.rva + std::max<std::uint32_t>(s.virtualSize, 1), sectionAlignment);
    }
}

void writeOptionalHeader(Bytes& out, const Layout& layout, const ElfImage& image, const PeOptions& options) {
    std::uint32_t codeSize = 0, dataSize = 0, bssSize = 0, baseOfCode = 0, baseOfData = 0;
    for (const Section& s : layout.sections) {
        bool code = s.flags == codeFlags;
        (code ? codeSize : dataSize) += static_cast<std::uint32_t>(s.data.size());
        if (!code && s.virtualSize > s.data.size()) bssSize += s.virtualSize - static_cast<std::uint32_t>(s.data.size());
        // Zero works as "not yet set" because every section RVA is at least 0x1000.
        if (code && baseOfCode == 0) baseOfCode = s.rva;
        if (!code && baseOfData == 0) baseOfData = s.rva;
    }
    // The fields follow PE32 optional header order: magic 0x10B, linker version, sizes, entry RVA,
    // bases, alignments, versions, Win32VersionValue, image and header sizes, checksum, subsystem,
    // DLL characteristics, stack reserve/commit, heap reserve/commit, loader flags and the
    // directory count.
    const std::uint32_t fields[][2] = {
        {0x10B, 2}, {0, 1}, {0, 1}, {codeSize, 4}, {dataSize, 4}, {bssSize, 4},
        {image.entry - options.imageBase, 4}, {baseOfCode, 4}, {baseOfData, 4}, {options.imageBase, 4},
        {sectionAlignment, 4}, {fileAlignment, 4},
        {options.subsystemMajor, 2}, {options.subsystemMinor, 2},  // operating system
        {0, 2}, {0, 2},                                            // image version
        {options.subsystemMajor, 2}, {options.subsystemMinor, 2},  // subsystem
        {0, 4}, {layout.imageSize, 4}, {layout.headersSize, 4}, {0, 4},
        {9, 2}, {0, 2},  // Windows CE GUI; no DLL characteristics
        {0x10000, 4}, {0x1000, 4}, {0x100000, 4}, {0x1000, 4}, {0, 4}, {16, 4}};
    for (const auto& [value, width] : fields) appendLe(out, value, width);
    // Directories default to zero. Only import (1), resource (2) and import address table (12) are
    // set.
    Directory directories[16];
    directories[1] = layout.imports;
    directories[2] = layout.resources;
    directories[12] = layout.addressTable;
    for (const Directory& d : directories) {
        appendLe(out, d.rva, 4);
        appendLe(out, d.size, 4);
    }
}

void writeFile(const Layout& layout, const ElfImage& image, const PeOptions& options, Bytes& out) {
    // The DOS header is 64 bytes with only "MZ" and, at 0x3C, the offset of the PE signature. No
    // DOS stub program follows.
    out.assign(peHeaderOffset, 0);
    out[0] = 'M';
    out[1] = 'Z';
    writeLe(out, 0x3C, peHeaderOffset, 4);
    out.insert(out.end(), {'P', 'E', 0, 0});
    // Relocations, line numbers and local symbols stripped; an executable 32-bit image.
    const std::uint32_t coff[][2] = {{0x01C0, 2}, {static_cast<std::uint32_t>(layout.sections.size()), 2}, {0, 4},
                                     {0, 4}, {0, 4}, {optionalHeaderSize, 2}, {0x010F, 2}};
    for (const auto& [value, width] : coff) appendLe(out, value, width);
    writeOptionalHeader(out, layout, image, options);
    for (const Section& s : layout.sections) {
        std::string name = s.name;
        name.resize(8, '\0');
        out.insert(out.end(), name.begin(), name.end());
        // Sizes, places, no relocations or line numbers (two words, two halves), flags.
        const std::uint32_t header[][2] = {{s.virtualSize, 4}, {s.rva, 4}, {static_cast<std::uint32_t>(s.data.size()), 4},
                                           {s.fileOffset, 4}, {0, 4}, {0, 4}, {0, 2}, {0, 2}, {s.flags, 4}};
        for (const auto& [value, width] : header) appendLe(out, value, width);
    }
    // Padding to headersSize makes the section data land at the offsets placeInFile assigned,
    // since both walk the sections in the same order.
    out.resize(layout.headersSize, 0);
    for (const Section& s : layout.sections) out.insert(out.end(), s.data.begin(), s.data.end());
}

}  // namespace

bool writePe(ElfImage& image, const std::vector<ImportedDll>& imports, const std::vector<Resource>& resources,
             const PeOptions& options, Bytes& out, std::string& error) {
    if (!checkSegments(image, options, error)) return false;
    Layout layout;
    layout.sections = segmentSections(image, options);
    // This is the first free page after the last segment.
    std::uint32_t next = alignUp(layout.sections.back().rva + layout.sections.back().virtualSize, sectionAlignment);
    if (!imports.empty()) {
        Section section = importSection(imports, next, layout.sections, options);
        // The import directory covers only the descriptor table, including its zero terminator.
        layout.imports = {next, static_cast<std::uint32_t>((imports.size() + 1) * 20)};
        std::uint32_t first = imports.front().firstSlot, last = 0;
        for (const ImportedDll& dll : imports) {
            first = std::min(first, dll.firstSlot);
            last = std::max(last, dll.firstSlot + 4 * static_cast<std::uint32_t>(dll.functions.size() + 1));
        }
        // The address table spans from the lowest slot to past the highest DLL's terminator.
        // Example: coredll at 0x21000 with 2 functions and another DLL at 0x2100C with 1 give
        // first 0x21000 and last 0x21014. With base 0x10000 that is RVA 0x11000 and size 0x14.
        layout.addressTable = {first - options.imageBase, last - first};
        next = alignUp(next + section.virtualSize, sectionAlignment);
        layout.sections.push_back(std::move(section));
    }
    if (!resources.empty()) {
        Bytes data = buildResourceSection(resources, next);
        layout.resources = {next, static_cast<std::uint32_t>(data.size())};
        layout.sections.push_back({".rsrc", next, static_cast<std::uint32_t>(data.size()), std::move(data), readOnlyFlags});
    }
    // The program's own bytes change with the filled slots; the ELF keeps them too.
    for (std::size_t i = 0; i < image.segments.size(); ++i) {
        // The first sections are the segment sections, in segment order. Their data is still
        // exactly fileSize bytes because placeInFile has not padded it yet.
        const Section& s = layout.sections[i];
        std::copy(s.data.begin(), s.data.end(), image.file.begin() + image.segments[i].fileOffset);
    }
    placeInFile(layout);
    writeFile(layout, image, options, out);
    return true;
}

}  // namespace pe
