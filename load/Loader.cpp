/*
 * Builds the PageTag chain that the second-stage loader walks later. startChain takes a tag page
 * first. loadSegment and loadBuffer then split each range into chunks of payloadPerPage bytes, one
 * fresh page each, and loadEnd closes the chain. Each link is written into the current tag, and
 * the slot it names as next becomes current, so the tags form one list threaded through the slots
 * of the pages taken. The failed flag is shared by every step; once it is set, later steps return
 * without writing, and callers read the outcome through succeeded().
 */
#include "load/Loader.h"

#include <cstring>

#include "console/Console.h"
#include "file/FileManager.h"
#include "memory/MemoryManager.h"

namespace {

/// The image is placed on a 4 KiB boundary whatever the page size.
constexpr std::uint64_t imageAlignment = 4096;
/// The file interface takes signed 32-bit offsets, -1 meaning "where it stands".
constexpr std::uint64_t fileAddressLimit = 0x80000000u;

}  // namespace

// Must run before any staging call; it also clears failed, so a new attempt after a failed one
// starts fresh.
void Loader::startChain() {
    failed = false;
    loadCount = 0;
    zeroCount = 0;
    lastTag = nullptr;
    currentTag = nullptr;
    rangeKind = StagingObserver::Range::segment;
    chunkSize = (*memoryManager)->payloadPerPage();
    StagingPage page{};
    // With no page left, failed is set and currentTag stays null; every later step checks failed
    // before writing through it.
    if (!takePage(page)) return;
    // The tag page carries no payload; its slots past the first hold zero-clear links,
    // and the slot left prepared at the end stays all zeros.
    std::memset(page.payload, 0, chunkSize);
    // The first link is written into the tag page's own slot, and chainStart is where the walk
    // begins.
    currentTag = page.slot;
    currentTagPhysical = page.slotPhysical;
    chainStart = page.slotPhysical;
    reportStaging([&](StagingObserver& o) { o.chainStarted(chainStart); });
    freeSlot = page.slot + 1;
    freeSlotPhysical = page.slotPhysical + sizeof(PageTag);
    // One slot holds the first link and the rest take zero-clear links; for example, 16-byte tags
    // in a 4096-byte page leave 255.
    slotsLeft = (*memoryManager)->pageSize() / sizeof(PageTag) - 1;
}

void Loader::loadSegment(std::uint32_t destination, std::uint32_t memorySize, std::uint32_t fileOffset,
                         std::uint32_t fileSize) {
    (*console)->print(u"\t->load 0x%08x+0x%08x=0x%08x ofs=0x%08x+0x%x\n", destination, memorySize,
                      destination + memorySize, fileOffset, fileSize);
    reportStaging([&](StagingObserver& o) { o.rangeStaged(rangeKind, destination, memorySize); });
    // The range is checked against the larger of the two sizes because a file part longer than the
    // memory part is still written. A refused range sets failed and stages nothing.
    if (!rangeFits(destination, fileSize > memorySize ? fileSize : memorySize)) return;
    imageEnd = destination + memorySize;
    // Example: fileSize 0x2800 with chunkSize 0x1000 gives chunks of 0x1000, 0x1000 and 0x800, at
    // destination, +0x1000 and +0x2000.
    for (std::uint32_t done = 0; done < fileSize && !failed; done += chunkSize) {
        std::uint32_t length = fileSize - done < chunkSize ? fileSize - done : chunkSize;
        if (!loadChunk(destination + done, fileOffset + done, length)) break;
        ++loadCount;
    }
    // The clear link follows the file chunks, so the walk reaches the cleared tail after the bytes
    // in front of it.
    if (fileSize < memorySize) linkZeroRange(destination + fileSize, memorySize - fileSize);
}

bool Loader::loadChunk(std::uint32_t destination, std::uint32_t fileOffset, std::uint32_t length) {
    StagingPage page{};
    if (!takePage(page)) return false;
    // A kernel or image with bytes missing must not boot as if it were whole.
    std::int32_t got = readAt(page.payload, length, fileOffset);
    if (got != static_cast<std::int32_t>(length)) {
        (*console)->print(u"can't read 0x%x bytes at offset 0x%x (got %d).\n", length, fileOffset, got);
        failed = true;
        return false;
    }
    // The tag goes into the current slot, which lies in the page taken before this one. It names
    // this page's slot as next, and that slot becomes current.
    link({page.slotPhysical, page.payloadPhysical, destination, length}, page.slot, page.slotPhysical);
    return true;
}

void Loader::link(const PageTag& tag, PageTag* next, std::uint32_t nextPhysical) {
    *currentTag = tag;
    reportStaging([&](StagingObserver& o) {
        bool cleared = tag.src == PageTag::zeroFill;
        o.linkMade({cleared ? StagingObserver::Range::zeroFill : rangeKind, tag.dst, tag.len});
        o.pageUsed(StagingObserver::Page::tag, currentTagPhysical);
        if (!cleared) o.pageUsed(StagingObserver::Page::payload, tag.src);
    });
    lastTag = currentTag;
    currentTag = next;
    currentTagPhysical = nextPhysical;
}

void Loader::linkZeroRange(std::uint32_t destination, std::uint32_t length) {
    if (failed) return;
    // Zero links use tag-page slots rather than new pages, so their number is capped by the
    // slotsLeft count set in startChain.
    if (slotsLeft == 0) {
        (*console)->print(u"too many zero clear links for the tag page.\n");
        failed = true;
        return;
    }
    // The free slot becomes current, so the next link is written into the tag page and the chain
    // continues from there.
    link({freeSlotPhysical, PageTag::zeroFill, destination, length}, freeSlot, freeSlotPhysical);
    (*console)->print(u"\t->zero 0x%08x+0x%08x=0x%08x\n", destination, length, destination + length);
    reportStaging([&](StagingObserver& o) { o.rangeStaged(StagingObserver::Range::zeroFill, destination, length); });
    ++freeSlot;
    freeSlotPhysical += sizeof(PageTag);
    --slotsLeft;
    ++zeroCount;
}

void Loader::loadBuffer(std::uint32_t destination, std::uint32_t size, const void* source) {
    (*console)->print(u"\t->load 0x%08x+0x%08x=0x%08x\n", destination, size, destination + size);
    reportStaging([&](StagingObserver& o) { o.rangeStaged(rangeKind, destination, size); });
    if (!rangeFits(destination, size)) return;
    const auto* from = static_cast<const std::uint8_t*>(source);
    for (std::uint32_t done = 0; done < size;) {
        StagingPage page{};
        if (!takePage(page)) return;
        std::uint32_t length = size - done < chunkSize ? size - done : chunkSize;
        std::memcpy(page.payload, from + done, length);
        link({page.slotPhysical, page.payloadPhysical, destination + done, length}, page.slot, page.slotPhysical);
        ++loadCount;
        done += length;
    }
    imageEnd = destination + size;
}

bool Loader::takePage(StagingPage& page) {
    if (failed) return false;
    if (!(*memoryManager)->takeTaggedPage(page.payload, page.payloadPhysical, page.slot, page.slotPhysical)) {
        failed = true;
        return false;
    }
    return true;
}

bool Loader::rangeFits(std::uint64_t destination, std::uint64_t size) {
    // The sum is taken in 64 bits, so it cannot wrap. Example: 0xFFFFF000 + 0x1000 gives
    // 0x100000000 and is refused.
    if (destination + size <= 0xFFFFFFFFu) return true;
    (*console)->print(u"range 0x%08x+0x%08x runs past the end of the address space.\n",
                      static_cast<std::uint32_t>(destination), static_cast<std::uint32_t>(size));
    failed = true;
    return false;
}

std::int32_t Loader::readAt(void* buffer, std::uint32_t length, std::uint32_t offset) {
    if (file == nullptr || *file == nullptr) return -1;
    // Example: offset 0x7FFFF000 with length 0x2000 ends at 0x80001000, past the limit, so the
    // call returns -1 without reading.
    if (std::uint64_t{offset} + length > fileAddressLimit) return -1;
    return (*file)->read(buffer, length, static_cast<std::int32_t>(offset));
}

bool Loader::fileIsWhole() { return file != nullptr && *file != nullptr && (*file)->checkToEnd(); }

// Only the link filled last is ended; the slot left current is never linked.
void Loader::loadEnd() {
    // With nothing staged there is no link to end; the variants refuse such an image
    // before it gets here.
    if (lastTag != nullptr) lastTag->next = PageTag::endOfChain;
    (*console)->print(u"load link %d, zero clear link %d\n", loadCount, zeroCount);
}

bool Loader::loadFileSystemImage() {
    // A missing file and a size reported as 0xFFFFFFFF both end as an unknown size.
    std::uint32_t size = file != nullptr && *file != nullptr ? (*file)->realSize() : 0xFFFFFFFF;
    (*console)->print(u"[file system image]\n");
    rangeKind = StagingObserver::Range::image;
    if (size == 0xFFFFFFFF) {
        (*console)->print(u"can't learn the file system image size.\n");
        return false;
    }
    std::uint64_t destination = 0;
    if (!placeFileSystemImage(size, destination)) {
        failed = true;
        return false;
    }
    if (!rangeFits(destination, size)) return false;
    // Memory size equals file size here, so the image gets no clear link.
    loadSegment(static_cast<std::uint32_t>(destination), size, 0, size);
    // The file is checked only after staging, since reading the rest of the file goes past the
    // staged bytes.
    if (succeeded() && !fileIsWhole()) {
        (*console)->print(u"file system image is damaged.\n");
        failed = true;
    }
    return succeeded();
}

bool Loader::placeFileSystemImage(std::uint32_t size, std::uint64_t& destination) {
    (void)size;
    // Example: imageEnd 0x30012345 rounds up to 0x30013000.
    destination = (std::uint64_t{imageEnd} + imageAlignment - 1) & ~(imageAlignment - 1);
    return true;
}
