// The page pool: sizing, the translation table, and handing pages out from the front
// and from the back.
#include <cstring>
#include <set>

#include "memory/HeapRecord.h"
#include "memory/PageTag.h"
#include "tests/support/PagePoolTest.h"

namespace {

using MemoryManagerPoolTest = PagePoolTest;

struct Page {
    void* address;
    std::uint32_t physical;
};

TEST_F(MemoryManagerPoolTest, SizesRoundAndSaturate) {
    MemoryManager& m = *memoryManager;
    EXPECT_EQ(m.pageShift(), 12u);
    // The 16 bytes of each page not counted in 4080 hold the page tag that takeTaggedPage clears.
    EXPECT_EQ(m.payloadPerPage(), 4080u);
    EXPECT_EQ(m.roundUp(1), 0x1000u);
    EXPECT_EQ(m.roundUp(0x1000), 0x1000u);
    EXPECT_EQ(m.roundDown(0xA0000FFC), 0xA0000000u);
    EXPECT_EQ(m.taggedSize(4080), 0x1000u);
    EXPECT_EQ(m.taggedSize(4081), 0x2000u);
    // 0x200000 / 4080 is just over 514, so 515 pages, which is 0x203000 bytes.
    EXPECT_EQ(m.taggedSize(0x200000), 0x203000u);
    EXPECT_EQ(m.roundUpToGranule(0x207000), 0x210000u);
    EXPECT_EQ(m.roundUpToGranule(0x10000), 0x10000u);
    // Sizes near 4 GiB saturate instead of wrapping to a small pool.
    EXPECT_EQ(m.roundUp(0xFFFFFFFF), 0xFFFFF000u);
    EXPECT_EQ(m.taggedSize(0xFFFFFFFF), 0xFFFFF000u);
    EXPECT_EQ(m.roundUpToGranule(0xFFFFFFFF), 0xFFFF0000u);
}

TEST_F(MemoryManagerPoolTest, WorkedExampleTwoMegabytes) {
    ASSERT_TRUE(allocateFor(0x200000));
    // 0x200000 becomes 0x203000 with its tags, then 0x210000 on a 64 KiB granule, which is 528
    // pages; each table entry takes 8 bytes, so the table is 0x1080 bytes.
    EXPECT_EQ(takeText(), "address translation table 528 pages. (0x1080 bytes)\n"
                          "allocated 528 page. mapped 528 page.\n");
}

TEST_F(MemoryManagerPoolTest, TableHoldsTheFramesThePlatformGaveInBlockOrder) {
    ASSERT_TRUE(memoryManager->allocatePages(0x10000));
    std::vector<Page> pages(16);
    for (Page& p : pages) ASSERT_TRUE(memoryManager->takeNextPage(p.address, p.physical));
    std::set<std::uint32_t> distinct;
    bool contiguous = true;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].physical, machine.addressSpace.committedPage(pages[i].address)->physical);
        if (i > 0) {
            EXPECT_EQ(static_cast<std::uint8_t*>(pages[i].address), static_cast<std::uint8_t*>(pages[i - 1].address) + 4096);
            contiguous = contiguous && pages[i].physical == pages[i - 1].physical + 4096;
        }
        distinct.insert(pages[i].physical);
    }
    // The pages are contiguous in the program but not in physical memory, so each table entry must
    // hold its own frame.
    EXPECT_FALSE(contiguous);
    EXPECT_EQ(distinct.size(), 16u);
}

TEST_F(MemoryManagerPoolTest, OneByteTakesAGranuleButEntersOnePage) {
    ASSERT_TRUE(memoryManager->allocatePages(1));
    EXPECT_EQ(takeText(), "address translation table 1 pages. (0x8 bytes)\nallocated 1 page. mapped 1 page.\n");
    // The granule commits 16 frames, but the table holds only one entry, so only one page can be
    // taken.
    EXPECT_EQ(machine.frames.committedFrames().size(), 16u);
    Page p{};
    EXPECT_TRUE(memoryManager->takeNextPage(p.address, p.physical));
    EXPECT_FALSE(memoryManager->takeNextPage(p.address, p.physical));
}

TEST_F(MemoryManagerPoolTest, NothingToAllocate) {
    EXPECT_FALSE(memoryManager->allocatePages(0));
    EXPECT_EQ(takeText(), "");
    Page p{};
    EXPECT_FALSE(memoryManager->takeLastPage(p.address, p.physical));
    EXPECT_FALSE(memoryManager->takeNextPage(p.address, p.physical));
    // Zero bytes fail without a word; of the two failed takes, the text shows only this single
    // line.
    EXPECT_EQ(takeText(), "page insufficient.\n");
}

TEST_F(MemoryManagerPoolTest, PageFiveNotFound) {
    machine.faults.coreLibrary.lockFailsAtPage = 5;
    ASSERT_TRUE(memoryManager->allocatePages(0x10000));
    EXPECT_EQ(takeText(), "address translation table 16 pages. (0x80 bytes)\n"
                          "page#5 not found\n"
                          "allocated 16 page. mapped 5 page.\n");
    Page p{};
    // Mapping stops at the first page whose lock fails, so only pages 0 to 4 can be taken.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(memoryManager->takeNextPage(p.address, p.physical));
    EXPECT_FALSE(memoryManager->takeNextPage(p.address, p.physical));
    EXPECT_EQ(takeText(), "page insufficient.\n");
}

TEST_F(MemoryManagerPoolTest, BackPagesComeFromTheEndAndAreNeverHandedOutFromTheFront) {
    machine.faults.coreLibrary.lockFailsAtPage = 3;
    ASSERT_TRUE(memoryManager->allocatePages(0x10000));
    Page first{}, back[3]{};
    // Taken from the end, each page lies one page below the one before.
    for (Page& p : back) ASSERT_TRUE(memoryManager->takeLastPage(p.address, p.physical));
    EXPECT_FALSE(memoryManager->takeLastPage(first.address, first.physical));
    auto* base = static_cast<std::uint8_t*>(back[2].address);
    EXPECT_EQ(back[1].address, base + 0x1000);
    EXPECT_EQ(back[0].address, base + 0x2000);
    takeText();
    // Pages taken from the back count against the front too, so nothing is left for takeNextPage.
    EXPECT_FALSE(memoryManager->takeNextPage(first.address, first.physical));
    EXPECT_EQ(takeText(), "page insufficient.\n");
}

TEST_F(MemoryManagerPoolTest, TaggedPageClearsOnlyItsSlot) {
    ASSERT_TRUE(memoryManager->allocatePages(0x10000));
    for (const sandbox::CommittedFrame& frame : machine.frames.committedFrames()) std::memset(frame.bytes, 0xCC, 4096);
    void* payload = nullptr;
    PageTag* tag = nullptr;
    std::uint32_t payloadPhysical = 0, tagPhysical = 0;
    ASSERT_TRUE(memoryManager->takeTaggedPage(payload, payloadPhysical, tag, tagPhysical));
    auto* bytes = reinterpret_cast<std::uint8_t*>(tag);
    // Only the 16-byte tag is cleared; the payload keeps the 0xCC fill, and it begins right after
    // the tag in the same page.
    EXPECT_EQ(std::count(bytes, bytes + 16, 0), 16);
    EXPECT_EQ(bytes[16], 0xCC);
    EXPECT_EQ(bytes[4095], 0xCC);
    EXPECT_EQ(payload, bytes + 16);
    EXPECT_EQ(payloadPhysical, tagPhysical + 16);
    EXPECT_EQ(tagPhysical, machine.addressSpace.committedPage(tag)->physical);
}

/// Heap held only to go faster, as the gzip reader's restart points are.
class SpareBlock : private SpareHeap {
public:
    // Heap held this way is given back when the pool or heap that is needed runs short of memory.
    explicit SpareBlock(std::size_t bytes, Order order = Order::first)
        : SpareHeap(order), block(makeHeapArray<std::uint8_t>(bytes, HeapUse::spare)) {}
    bool held() const { return block != nullptr; }

private:
    // Frees the block and reports whether there was anything to free.
    bool releasePiece() override {
        bool was = held();
        block.reset();
        return was;
    }
    HeapBytes block;
};

// ipaq-h3600: 16 MiB of program memory, shared by the heap and the pool.
TEST_F(MemoryManagerPoolTest, SpareHeapGivesWayToThePoolAndToNeededHeapOnly) {
    // 15 MiB of the 16 MiB of program memory.
    SpareBlock first(15u << 20);
    ASSERT_TRUE(first.held());
    // More spare heap does not push out the spare heap already held.
    EXPECT_FALSE(SpareBlock(2u << 20).held());
    EXPECT_TRUE(first.held());
    ASSERT_TRUE(allocateFor(0x200000));
    EXPECT_FALSE(first.held());

    SpareBlock second(12u << 20);
    ASSERT_TRUE(second.held());
    // Heap that is needed pushes out spare heap, just as the pool does.
    EXPECT_NE(makeHeapArray<std::uint8_t>(2u << 20), nullptr);
    EXPECT_FALSE(second.held());
}

// The pool takes only the pieces it lacks, those held to go first before the others.
TEST_F(MemoryManagerPoolTest, SpareHeapGivesWayAPieceAtATimeFirstOrderFirst) {
    // Three blocks of 4.5 MiB each; a 6 MiB pool frees one of the blocks in the first order and
    // keeps the one held to go last.
    SpareBlock late(9u << 19, SpareHeap::Order::last);
    SpareBlock early(9u << 19);
    SpareBlock earlier(9u << 19);
    ASSERT_TRUE(late.held() && early.held() && earlier.held());
    ASSERT_TRUE(allocateFor(6u << 20));
    EXPECT_TRUE(late.held());
    EXPECT_NE(early.held(), earlier.held());

    // 13 MiB needs all three blocks freed.
    ASSERT_TRUE(allocateFor(13u << 20));
    EXPECT_FALSE(early.held() || earlier.held() || late.held());
}

TEST_F(MemoryManagerPoolTest, FailuresToObtainTheTableOrTheBlock) {
    machine.faults.heapExhausted = true;
    EXPECT_FALSE(memoryManager->allocatePages(0x10000));
    EXPECT_EQ(takeText(), "can't allocate memory for translation table.\n");
    machine.faults.heapExhausted = false;

    machine.faults.commitFails = true;
    EXPECT_FALSE(memoryManager->allocatePages(0x10000));
    // A failed commit comes after the table has been sized, and leaves no pages to take.
    EXPECT_EQ(takeText(), "address translation table 16 pages. (0x80 bytes)\ncan't allocate memory\n");
    Page p{};
    EXPECT_FALSE(memoryManager->takeNextPage(p.address, p.physical));
}

TEST_F(MemoryManagerPoolTest, BlockIsReleasedByANewAllocationAndByTheDestructor) {
    ASSERT_TRUE(memoryManager->allocatePages(0x10000));
    ASSERT_TRUE(memoryManager->allocatePages(0x20000));
    EXPECT_EQ(machine.addressSpace.blockCount(), 1u);
    // The second call replaces the first block: one block, with 0x20000 / 4096 = 32 frames.
    EXPECT_EQ(machine.frames.committedFrames().size(), 32u);
    delete memoryManager;
    memoryManager = nullptr;
    EXPECT_EQ(machine.addressSpace.blockCount(), 0u);
}

TEST_F(MemoryManagerPoolTest, BanksArePrintedInTheOrderAddedAndTheTableHoldsSixteen) {
    for (std::uint32_t i = 0; i < 4; ++i) memoryManager->addBank(0xC0000000 + i * 0x08000000, 0x08000000);
    EXPECT_EQ(takeText(), "[0] 0xc0000000 size 0x08000000\n[1] 0xc8000000 size 0x08000000\n"
                          "[2] 0xd0000000 size 0x08000000\n[3] 0xd8000000 size 0x08000000\n");
    // Sixteen banks fill the table; the next one is refused with a message, and the count stays at
    // 16.
    for (std::uint32_t i = 4; i < 16; ++i) memoryManager->addBank(i, 1);
    takeText();
    memoryManager->addBank(0xE0000000, 0x1000);
    EXPECT_EQ(takeText(), "bank 0xe0000000 size 0x00001000 ignored: bank table full.\n");
    EXPECT_EQ(memoryManager->bankCount(), 16);
    EXPECT_EQ(memoryManager->bank(1).start, 0xC8000000u);
    EXPECT_EQ(memoryManager->bank(15).start, 15u);
}

}  // namespace
