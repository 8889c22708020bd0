// The loader for ELF32 little-endian ARM executables, with the kernel symbol block.
#pragma once

#include <cstdint>

#include "load/Elf.h"
#include "load/Loader.h"
#include "memory/DestinationRule.h"
#include "memory/HeapRecord.h"

struct SymbolBlockLayout;
class UserNotice;

class ElfLoader : public Loader {
public:
    /// `notices` comes from the boot core and outlives the loader; `destinations` is
    /// how the family's second-stage loader places the segments and the entry.
    ElfLoader(Console* const* console, MemoryManager* const* memoryManager, UserNotice& notices,
              DestinationRule destinations);

    /// Reads and checks the file header and reads both header tables; false, with
    /// the reason printed, when the file is not a kernel this loader can stage.
    [[nodiscard]] bool setFile(FileManager* const& fileManager) override;
    /// Bytes of pages for the segments' file parts, the symbol block and the tag
    /// slack; prepares the symbol block. Prints a summary line.
    [[nodiscard]] std::uint32_t memorySize() override;
    /// Stages every loadable segment, then the symbol block behind the last one.
    [[nodiscard]] bool load() override;
    /// e_entry as linked.
    [[nodiscard]] std::uint32_t jumpAddress() override;

private:
    [[nodiscard]] bool checkFileHeader(std::int32_t bytesRead);
    [[nodiscard]] bool checkSectionInformation();
    /// Reads both header tables, sections first.
    [[nodiscard]] bool readTables();
    /// A heap copy of `count` entries at `offset`, or empty after the fitting message.
    [[nodiscard]] HeapBytes readTable(std::uint32_t count, std::uint32_t entrySize, std::uint32_t offset,
                                      const char16_t* noRoom, const char16_t* readError);
    /// Whether the section names can be looked up and handed on in the symbol block;
    /// false, with the reason printed, when the kernel must boot without the block.
    [[nodiscard]] bool checkSectionNames();
    [[nodiscard]] bool hasLoadableContent() const;
    /// No loadable segment whose file part is longer than its memory part.
    [[nodiscard]] bool checkSegments();
    /// The entry lies in the memory of a loadable segment, both placed as the
    /// second-stage loader places them.
    [[nodiscard]] bool checkEntry();
    elf::ProgramHeader programHeader(std::uint32_t index) const;
    elf::SectionHeader sectionHeader(std::uint32_t index) const;
    void releaseTables();

    // The symbol block.

    /// Prepares the block; its size in bytes, or 0 when the kernel gets none.
    [[nodiscard]] std::uint32_t prepareSymbolBlock();
    /// Allocates the block's header part, cleared; false, after a warning box, when
    /// there is no memory for it.
    [[nodiscard]] bool allocateSymbolBlockHeader(const SymbolBlockLayout& layout);
    /// Writes the file header, without program headers or entry, and the section
    /// table into the header part.
    void copyHeadersIntoSymbolBlock(const SymbolBlockLayout& layout);
    /// Reads the section-name table into the header part; false when the file has
    /// less of it than its size says.
    [[nodiscard]] bool readSectionNames(const SymbolBlockLayout& layout);
    /// Finds .symtab and .strtab by name and points every other section but the name
    /// table at nothing.
    void findSymbolTables(const SymbolBlockLayout& layout);
    /// Places .symtab and .strtab behind the header part; the block's size, or 0 when
    /// it does not fit in 32 bits.
    [[nodiscard]] std::uint32_t placeSymbolTables(SymbolBlockLayout& layout);
    /// Gives up the block for a file whose symbol tables cannot be staged: load fails
    /// with `fault`. Returns 0, the size of no block.
    [[nodiscard]] std::uint32_t refuseSymbolBlock(const char16_t* fault);
    /// Stages the prepared block at `address`.
    void stageSymbolBlock(std::uint64_t address);
    /// Forgets the prepared block and frees its header part.
    void discardSymbolBlock();
    /// No block: tells the user when the Safety Message setting asks for it.
    [[nodiscard]] std::uint32_t withoutSymbols();

    UserNotice& notices;
    DestinationRule destinations;
    elf::FileHeader header{};
    HeapBytes programHeaders;
    HeapBytes sectionHeaders;

    bool hasSymbolBlock = false;
    HeapBytes symbolBlockHeader;
    std::uint32_t symbolBlockHeaderSize = 0;
    std::uint8_t* stringTableEntry = nullptr;
    std::uint32_t stringTableFileOffset = 0;
    std::uint8_t* symbolTableEntry = nullptr;
    std::uint32_t symbolTableFileOffset = 0;
    /// False when the section-name table cannot be trusted: the kernel gets no block.
    bool sectionNamesUsable = false;
    /// Why the file's symbol tables cannot be staged; load fails with it.
    const char16_t* symbolBlockFault = nullptr;
};
