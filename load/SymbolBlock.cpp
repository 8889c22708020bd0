// The kernel symbol block: the kernel's .symtab and .strtab, with the headers that
// describe them, staged right behind the kernel's last loadable segment.
#include <cstring>

#include "console/Console.h"
#include "console/UserNotice.h"
#include "load/ElfLoader.h"
#include "load/SymbolBlockLayout.h"

namespace {

/// True when the name at `offset` of the name table is `wanted`, terminator included,
/// and lies wholly inside the table.
template <std::size_t N>
bool nameIs(const std::uint8_t* names, std::uint64_t namesBytes, std::uint32_t offset, const char (&wanted)[N]) {
    return std::uint64_t{offset} + N <= namesBytes && std::memcmp(names + offset, wanted, N) == 0;
}

std::uint32_t sizeOf(const std::uint8_t* entry) { return elf::recordAt<elf::SectionHeader>(entry).size; }

void setOffset(std::uint8_t* entry, std::uint64_t offset) {
    elf::SectionHeader section = elf::recordAt<elf::SectionHeader>(entry);
    section.offset = static_cast<std::uint32_t>(offset);
    elf::storeRecord(entry, section);
}

}  // namespace

// Returns the staged block's byte size, or 0 when there is none. Earlier state is dropped first so
// that no entry pointer from an earlier file survives. The steps run in order because the names
// are read into the zeroed header part, and the tables are then searched in the block's copy of
// the section headers.
std::uint32_t ElfLoader::prepareSymbolBlock() {
    discardSymbolBlock();
    symbolBlockFault = nullptr;
    // A file without section headers or usable names is not refused: withoutSymbols leaves
    // symbolBlockFault null.
    if (header.shnum == 0 || sectionHeaders == nullptr || !sectionNamesUsable) return withoutSymbols();
    // The two table sizes stay 0 until placeSymbolTables fills them. For example, 40 sections of
    // 40 bytes give a section table of 1600 bytes.
    SymbolBlockLayout layout{std::uint32_t{header.shnum} * header.shentsize, sectionHeader(header.shstrndx).size, 0, 0};
    // An allocation failure is warned of inside allocateSymbolBlockHeader and sets no fault.
    if (!allocateSymbolBlockHeader(layout)) return 0;
    copyHeadersIntoSymbolBlock(layout);
    if (!readSectionNames(layout)) return refuseSymbolBlock(u"can't read the section name table.\n");
    findSymbolTables(layout);
    if (stringTableEntry == nullptr || symbolTableEntry == nullptr) return withoutSymbols();
    return placeSymbolTables(layout);
}

bool ElfLoader::allocateSymbolBlockHeader(const SymbolBlockLayout& layout) {
    // setFile found the names unusable when the header part does not fit in 32 bits.
    auto headerBytes = static_cast<std::uint32_t>(layout.headerBytes());
    symbolBlockHeader = makeHeapArray<std::uint8_t>(headerBytes);
    if (symbolBlockHeader == nullptr) {
        notices.warning(u"Can't determine symbol block size.");
        return false;
    }
    symbolBlockHeaderSize = headerBytes;
    // Zeroing leaves the gaps between the parts, and any word-rounding tail the read cannot fill,
    // as 0.
    std::memset(symbolBlockHeader.get(), 0, headerBytes);
    return true;
}

void ElfLoader::copyHeadersIntoSymbolBlock(const SymbolBlockLayout& layout) {
    std::uint8_t* block = symbolBlockHeader.get();
    // The block holds no segments and no entry point, so these fields are cleared in a copy, and
    // shoff is pointed at the table inside the block.
    elf::FileHeader copy = header;
    copy.phoff = 0;
    copy.phnum = 0;
    copy.entry = 0;
    copy.shoff = static_cast<std::uint32_t>(layout.sectionTableOffset());
    elf::storeRecord(block, copy);
    std::memcpy(block + layout.sectionTableOffset(), sectionHeaders.get(), layout.sectionTableBytes);
}

bool ElfLoader::readSectionNames(const SymbolBlockLayout& layout) {
    auto namesBytes = static_cast<std::uint32_t>(layout.nameTableBytes());
    // An empty name table has nothing to read.
    if (namesBytes == 0) return true;
    std::uint8_t* names = symbolBlockHeader.get() + layout.nameTableOffset();
    // The rounding to a word may reach past the end of the file; only those bytes may
    // be missing.
    std::int32_t got = readAt(names, namesBytes, sectionHeader(header.shstrndx).offset);
    // A negative or short count fails; only the rounding bytes past nameTableSize may be missing.
    return got >= static_cast<std::int32_t>(layout.nameTableSize);
}

void ElfLoader::findSymbolTables(const SymbolBlockLayout& layout) {
    std::uint8_t* block = symbolBlockHeader.get();
    const std::uint8_t* names = block + layout.nameTableOffset();
    std::uint64_t namesBytes = layout.nameTableBytes();
    // The file offsets are saved before setOffset overwrites them, because stageSymbolBlock reads
    // both tables from the file at those offsets. If a name repeats, its last entry wins.
    for (std::uint32_t i = 0; i < header.shnum; ++i) {
        std::uint8_t* entry = block + layout.sectionTableOffset() + i * header.shentsize;
        elf::SectionHeader section = elf::recordAt<elf::SectionHeader>(entry);
        if (nameIs(names, namesBytes, section.name, ".strtab")) {
            stringTableEntry = entry;
            stringTableFileOffset = section.offset;
        } else if (nameIs(names, namesBytes, section.name, ".symtab")) {
            symbolTableEntry = entry;
            symbolTableFileOffset = section.offset;
        }
        // Every entry but the name table's is set to 0 here; the symbol and string tables get
        // their block offsets in placeSymbolTables.
        setOffset(entry, i == header.shstrndx ? layout.nameTableOffset() : 0);
    }
}

std::uint32_t ElfLoader::placeSymbolTables(SymbolBlockLayout& layout) {
    layout.symbolTableBytes = sizeOf(symbolTableEntry);
    layout.stringTableBytes = sizeOf(stringTableEntry);
    // The block is addressed with 32-bit offsets, so a total above 0xFFFFFFFF is refused before
    // any offset is truncated.
    if (layout.size() > 0xFFFFFFFFu) return refuseSymbolBlock(u"symbol and string tables too large.\n");
    setOffset(symbolTableEntry, layout.symbolTableOffset());
    setOffset(stringTableEntry, layout.stringTableOffset());
    // hasSymbolBlock is what lets stageSymbolBlock run.
    hasSymbolBlock = true;
    (*console)->print(u"+[ksyms: header 0x%x, symtab 0x%x, strtab 0x%x", symbolBlockHeaderSize, layout.symbolTableBytes,
                      layout.stringTableBytes);
    return static_cast<std::uint32_t>(layout.size());
}

std::uint32_t ElfLoader::refuseSymbolBlock(const char16_t* fault) {
    // The fault is set before the discard, and discardSymbolBlock leaves it untouched.
    symbolBlockFault = fault;
    discardSymbolBlock();
    return 0;
}

std::uint32_t ElfLoader::withoutSymbols() {
    notices.information(u"No symbol and/or string table in binary.\n(not fatal)");
    discardSymbolBlock();
    return 0;
}

void ElfLoader::stageSymbolBlock(std::uint64_t address) {
    if (!hasSymbolBlock) return;
    (*console)->print(u"ksyms\n");
    // The layout is rebuilt from the same entries as in prepareSymbolBlock, so the offsets agree
    // with the ones written into the copied headers.
    SymbolBlockLayout layout{std::uint32_t{header.shnum} * header.shentsize, sectionHeader(header.shstrndx).size,
                             sizeOf(symbolTableEntry), sizeOf(stringTableEntry)};
    // If the range does not fit, nothing is staged and nothing is printed.
    if (!rangeFits(address, layout.size())) return;
    auto at = static_cast<std::uint32_t>(address);
    loadBuffer(at, symbolBlockHeaderSize, symbolBlockHeader.get());
    loadSegment(at + symbolBlockHeaderSize, layout.symbolTableBytes, symbolTableFileOffset, layout.symbolTableBytes);
    loadSegment(at + static_cast<std::uint32_t>(layout.stringTableOffset()), layout.stringTableBytes,
                stringTableFileOffset, layout.stringTableBytes);
}

// This resets everything prepareSymbolBlock sets except symbolBlockFault.
void ElfLoader::discardSymbolBlock() {
    symbolBlockHeader.reset();
    hasSymbolBlock = false;
    symbolBlockHeaderSize = 0;
    stringTableEntry = nullptr;
    stringTableFileOffset = 0;
    symbolTableEntry = nullptr;
    symbolTableFileOffset = 0;
}
