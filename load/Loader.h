// Turns an executable read through a FileManager into a PageTag chain.
//
// Nothing is copied to its final address here. Every byte goes into the payload of a
// page from the MemoryManager, and each payload is described by the tag in the slot of
// the page taken before it; ranges to clear are described by tags in the slots of the
// first page taken (the tag page). The second-stage loader walks the chain after the
// platform is gone.
#pragma once

#include <cstdint>

#include "memory/PageTag.h"
#include "memory/StagingObserver.h"

class Console;
class FileManager;
class MemoryManager;

class Loader {
public:
    /// The kernel's first three arguments, when its format fixes them.
    struct EntryRegisters {
        std::uint32_t r0;
        std::uint32_t r1;
        std::uint32_t r2;
    };

    Loader(Console* const* console, MemoryManager* const* memoryManager)
        : console(console), memoryManager(memoryManager) {}
    virtual ~Loader() = default;
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    /// Attaches the opened image. `fileManager` is the owner's slot, so the loader
    /// follows whatever file manager it holds. Variants also read and check the headers.
    [[nodiscard]] virtual bool setFile(FileManager* const& fileManager) {
        file = &fileManager;
        return true;
    }
    /// Bytes of pages the image needs.
    [[nodiscard]] virtual std::uint32_t memorySize() = 0;
    /// Stages the whole image.
    [[nodiscard]] virtual bool load() = 0;
    /// The kernel entry address.
    [[nodiscard]] virtual std::uint32_t jumpAddress() = 0;

    // Chain operations of the base. Virtual so that a boot can be driven with a
    // stand-in loader.

    /// Stages the currently opened file as one range on the next 4 KiB boundary
    /// behind the kernel.
    [[nodiscard]] virtual bool loadFileSystemImage();
    /// Ends the chain at the link filled last and prints the link counts.
    virtual void loadEnd();
    /// False when the back end hands the kernel its argument vector and BootInfo;
    /// true, with `registers` filled, when the format fixes the entry registers.
    [[nodiscard]] virtual bool entryRegisters(EntryRegisters& registers) const {
        (void)registers;
        return false;
    }
    /// The physical address of the first PageTag.
    [[nodiscard]] virtual std::uint32_t tagChainStart() { return chainStart; }

    /// True unless a staging step failed.
    [[nodiscard]] bool succeeded() const { return !failed; }

protected:
    /// Starts the chain: takes the tag page and resets the counts.
    void startChain();
    /// Stages `fileSize` bytes at `fileOffset` of the file to `destination`, then
    /// clears up to `memorySize` when the file part is shorter.
    void loadSegment(std::uint32_t destination, std::uint32_t memorySize, std::uint32_t fileOffset,
                     std::uint32_t fileSize);
    /// Stages `size` bytes that are already in program memory.
    void loadBuffer(std::uint32_t destination, std::uint32_t size, const void* source);
    /// Fails the load, with a message, unless [destination, destination + size) lies
    /// below 4 GiB.
    [[nodiscard]] bool rangeFits(std::uint64_t destination, std::uint64_t size);
    /// Reads what the file has of `length` bytes at `offset`: the count, or -1 also
    /// when the range lies beyond what the file interface can address.
    [[nodiscard]] std::int32_t readAt(void* buffer, std::uint32_t length, std::uint32_t offset);
    /// Where the file-system image of `size` bytes goes: on the next 4 KiB boundary
    /// behind the range staged last. False, with the reason printed, when it has no place.
    [[nodiscard]] virtual bool placeFileSystemImage(std::uint32_t size, std::uint64_t& destination);
    /// Reads the rest of the file: a compressed file's trailers are checked only there,
    /// and the staged bytes may end long before them. False when the file is damaged.
    [[nodiscard]] bool fileIsWhole();

    /// What the ranges staged from now on hold, for the staging observer.
    StagingObserver::Range rangeKind = StagingObserver::Range::segment;
    PageTag* currentTag = nullptr;
    std::uint32_t currentTagPhysical = 0;
    PageTag* lastTag = nullptr;
    PageTag* freeSlot = nullptr;
    std::uint32_t freeSlotPhysical = 0;
    std::int32_t loadCount = 0;
    std::int32_t zeroCount = 0;
    std::uint32_t chunkSize = 0;
    bool failed = false;
    Console* const* console;
    MemoryManager* const* memoryManager;
    FileManager* const* file = nullptr;
    std::uint32_t chainStart = 0;
    std::uint32_t imageEnd = 0;

private:
    struct StagingPage {
        void* payload;
        std::uint32_t payloadPhysical;
        PageTag* slot;
        std::uint32_t slotPhysical;
    };

    /// Stages one page of file bytes into a new tagged page and links it; false when
    /// the step failed.
    [[nodiscard]] bool loadChunk(std::uint32_t destination, std::uint32_t fileOffset, std::uint32_t length);
    /// Fills the current tag with `tag` and makes the slot `next` at `nextPhysical`
    /// the current one.
    void link(const PageTag& tag, PageTag* next, std::uint32_t nextPhysical);
    /// Makes `currentTag` a zero-clear link and prepares the next free tag-page slot.
    void linkZeroRange(std::uint32_t destination, std::uint32_t length);
    /// A new tagged page; false, with the load failed, when none is left or an
    /// earlier step failed.
    [[nodiscard]] bool takePage(StagingPage& page);

    /// Tag-page slots not yet used.
    std::uint32_t slotsLeft = 0;
};
