/*
 * Keeps one committed, uncached block of pages for staging, with a table that maps each page's
 * offset in the block to the physical address the subclass's physicalAddress reports.
 * allocatePages must run before any page is taken. The front takers advance nextIndex and
 * takeLastPage lowers mappedCount, so both draw from the one range [nextIndex, mappedCount) and no
 * page is given out twice. mapPhysical and unmap give windows onto physical addresses outside the
 * pool, and addBank records DRAM banks in a fixed table.
 */
#include "memory/MemoryManager.h"

#include <bit>
#include <cstring>

#include "console/Console.h"
#include "memory/PageTag.h"
#include "memory/SpareHeap.h"
#include "platform/devices.h"
#include "platform/memory.h"

namespace {

constexpr std::uint32_t stagingProtection = platform::pageReadWrite | platform::pageNoCache;

}  // namespace

MemoryManager::MemoryManager(Console** console, std::uint32_t pageSize)
    : console(console), pageSize_(pageSize), pageShift_(static_cast<std::uint32_t>(std::countr_zero(pageSize))) {}

MemoryManager::~MemoryManager() { releaseBlock(); }

// This is computed in 64 bits. For example, 0xFFFFF001 bytes in 0x1000 units rounds to
// 0x100000000, which saturates to 0xFFFFF000.
std::uint32_t MemoryManager::roundUpTo(std::uint32_t bytes, std::uint32_t unit) {
    std::uint64_t rounded = (std::uint64_t{bytes} + unit - 1) / unit * unit;
    return rounded > 0xFFFFFFFFu ? 0xFFFFFFFFu / unit * unit : static_cast<std::uint32_t>(rounded);
}

std::uint32_t MemoryManager::taggedSize(std::uint32_t bytes) const {
    // With 4096-byte pages a page carries 4080 payload bytes, so 8192 bytes need 3 pages, or 12288
    // bytes.
    std::uint64_t pages = (std::uint64_t{bytes} + payloadPerPage() - 1) / payloadPerPage();
    std::uint64_t size = pages * pageSize_;
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu / pageSize_ * pageSize_ : static_cast<std::uint32_t>(size);
}

bool MemoryManager::allocatePages(std::uint32_t bytes) {
    if (bytes == 0) return false;
    // A second allocation replaces the first instead of leaking it.
    releaseBlock();
    // For example, 0x3001 bytes with 4 KiB pages give a block of 0x10000 but a pageCount of 4.
    std::uint32_t blockSize = roundUpToGranule(bytes);
    // Where the granule rounding saturates, the block is the smaller of the two; no
    // table entry may lie beyond it.
    std::uint32_t pageCount = (roundUp(bytes) < blockSize ? roundUp(bytes) : blockSize) / pageSize_;
    // tableBytes is used only in the message.
    std::uint32_t tableBytes = pageCount * static_cast<std::uint32_t>(sizeof(TranslationEntry));
    translationTable = makeHeapArray<TranslationEntry>(pageCount);
    if (translationTable == nullptr) {
        (*console)->print(u"can't allocate memory for translation table.\n");
        return false;
    }
    (*console)->print(u"address translation table %d pages. (0x%x bytes)\n", pageCount, tableBytes);

    region = platform::virtualAlloc(nullptr, blockSize, platform::memCommit, stagingProtection);
    // Heap held only to go faster shares the machine's memory with the pool: it goes,
    // a piece at a time, before the pool would be refused.
    while (region == nullptr && SpareHeap::giveWay()) {
        region = platform::virtualAlloc(nullptr, blockSize, platform::memCommit, stagingProtection);
    }
    if (region == nullptr) {
        (*console)->print(u"can't allocate memory\n");
        // The translation table is dropped as well, leaving the manager empty.
        releaseBlock();
        return false;
    }
    mappedCount = 0;
    nextIndex = 0;
    // The loop stops at the first page it cannot translate, so mappedCount may be smaller than
    // pageCount while the result is still true. Entries are packed from index 0.
    for (std::uint32_t i = 0; i < pageCount; ++i) {
        std::uint32_t offset = i * pageSize_;
        std::uint32_t physical = physicalAddress(static_cast<std::uint8_t*>(region) + offset);
        if (physical == noAddress) {
            (*console)->print(u"page#%d not found\n", i);
            break;
        }
        translationTable[mappedCount++] = {offset, physical};
    }
    (*console)->print(u"allocated %d page. mapped %d page.\n", pageCount, mappedCount);
    return true;
}

// index must be below mappedCount; it is not checked here.
void* MemoryManager::pageAt(std::int32_t index) const {
    return static_cast<std::uint8_t*>(region) + translationTable[index].offset;
}

bool MemoryManager::takeNextPage(void*& virtualAddress, std::uint32_t& physical) {
    if (translationTable == nullptr || nextIndex >= mappedCount) {
        (*console)->print(u"page insufficient.\n");
        return false;
    }
    virtualAddress = pageAt(nextIndex);
    physical = translationTable[nextIndex].physical;
    ++nextIndex;
    return true;
}

bool MemoryManager::takeLastPage(void*& virtualAddress, std::uint32_t& physical) {
    // This check is shared with takeNextPage so that the front and the back meet. For example,
    // with mappedCount 10 and nextIndex 3, this hands out entry 9 and leaves mappedCount at 9.
    if (translationTable == nullptr || nextIndex >= mappedCount) return false;
    --mappedCount;
    virtualAddress = pageAt(mappedCount);
    physical = translationTable[mappedCount].physical;
    return true;
}

bool MemoryManager::takeTaggedPage(void*& payload, std::uint32_t& payloadPhysical, PageTag*& tag,
                                   std::uint32_t& tagPhysical) {
    void* page = nullptr;
    std::uint32_t physical = 0;
    if (!takeNextPage(page, physical)) return false;
    // Only the tag slot is cleared; the payload keeps whatever the page held.
    std::memset(page, 0, tagSlotSize);
    tag = static_cast<PageTag*>(page);
    tagPhysical = physical;
    payload = static_cast<std::uint8_t*>(page) + tagSlotSize;
    // The tag and the payload share one physical page, so the payload's physical address is the
    // page's plus 16.
    payloadPhysical = physical + tagSlotSize;
    return true;
}

void* MemoryManager::mapPhysical(std::uint32_t physical, std::uint32_t length, std::uint32_t protect) {
    // In 64 bits, so that a range that runs past the top of the address space is
    // refused instead of wrapping to a small mapping.
    std::uint64_t low = roundDown(physical);
    // For example, 0x40000FFC with length 8 on 4 KiB pages gives low 0x40000000 and high
    // 0x40002000, which is two pages.
    std::uint64_t high = (std::uint64_t{physical} + length + pageSize_ - 1) & ~std::uint64_t{pageSize_ - 1};
    std::uint64_t size = high - low;
    // A zero length at an aligned address gives size 0 and is refused.
    if (size != 0 && high <= 0x100000000u) {
        auto bytes = static_cast<std::uint32_t>(size);
        void* reserved = platform::virtualAlloc(nullptr, bytes, platform::memReserve, platform::pageNoAccess);
        if (reserved != nullptr) {
            std::uint32_t flags = protect | platform::pagePhysical | platform::pageNoCache;
            if (platform::virtualCopy(reserved, static_cast<std::uint32_t>(low >> 8), bytes, flags)) {
                // The pointer is offset from the reservation by the same amount `physical` lies
                // past its page start.
                return static_cast<std::uint8_t*>(reserved) + (physical - low);
            }
            // If the copy fails, the reservation is released so that it does not stay reserved.
            platform::virtualFree(reserved, 0, platform::memRelease);
        }
    }
    (*console)->print(u"can't map physical address 0x%08x\n", physical);
    return nullptr;
}

void MemoryManager::unmap(void* pointer) {
    // A pointer from mapPhysical lies in the first page of its reservation, so rounding down
    // recovers the base that a release needs.
    auto base = reinterpret_cast<std::uintptr_t>(pointer) & ~std::uintptr_t{pageSize_ - 1};
    if (!platform::virtualFree(reinterpret_cast<void*>(base), 0, platform::memRelease)) {
        (*console)->print(u"can't release memory\n");
    }
}

std::uint32_t MemoryManager::readPhysicalWord(std::uint32_t physical) {
    PhysicalWindow word = mapWindow(physical, 4, platform::pageReadOnly);
    return word ? platform::readRegister32(word.at()) : 0xFFFFFFFF;
}



void MemoryManager::addBank(std::uint32_t start, std::uint32_t size) {
    if (bankCount_ >= maxBanks) {
        (*console)->print(u"bank 0x%08x size 0x%08x ignored: bank table full.\n", start, size);
        return;
    }
    // The printed index is the bank's slot, taken before the count rises.
    banks_[bankCount_] = {start, size};
    (*console)->print(u"[%d] 0x%08x size 0x%08x\n", bankCount_, start, size);
    ++bankCount_;
}

// This runs from both the destructor and allocatePages. Each step tolerates a manager that holds
// nothing.
void MemoryManager::releaseBlock() {
    if (region != nullptr) platform::virtualFree(region, 0, platform::memRelease);
    translationTable.reset();
    region = nullptr;
    mappedCount = 0;
    nextIndex = 0;
}
