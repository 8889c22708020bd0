// The simulated RAM: where committed pages get their frames, and what the physical
// view shows of them.
#include <algorithm>
#include <cstring>
#include <set>

#include "platform/memory.h"
#include "tests/support/SandboxTest.h"

namespace {

using sandbox::FrameOrder;
using sandbox::FramePool;

// Pages and frames are the same size here, so stepping a block by i * page moves exactly one
// frame.
constexpr std::uint32_t page = FramePool::frameSize;

class PhysicalMemoryTest : public SandboxTest {
protected:
    FramePool& memory = machine.frames;
    sandbox::AddressSpace& addresses = machine.addressSpace;

    // Reserves and commits in one call at an address the platform picks; returns nullptr whenever
    // the commit is refused, as several cases below expect.
    void* commit(std::uint32_t bytes) {
        return platform::virtualAlloc(nullptr, bytes, platform::memCommit, platform::pageReadWrite | platform::pageNoCache);
    }

    // Looks up the physical address behind each page start of the block. Every page must be
    // committed, because committedPage's result is dereferenced without a check.
    std::vector<std::uint32_t> framesOf(void* block, std::uint32_t pages) {
        std::vector<std::uint32_t> frames;
        for (std::uint32_t i = 0; i < pages; ++i) {
            frames.push_back(addresses.committedPage(static_cast<std::uint8_t*>(block) + i * page)->physical);
        }
        return frames;
    }
};

TEST_F(PhysicalMemoryTest, RamFollowsTheProfile) {
    // ipaq-h3600: 32 MiB from the first SA-11x0 bank on.
    EXPECT_EQ(memory.ramStart(), 0xC0000000u);
    EXPECT_EQ(memory.ramSize(), 32u << 20);
    EXPECT_TRUE(memory.isRam(0xC1FFFFFC, 4));
    // RAM ends at 0xC0000000 + 32 MiB = 0xC2000000. Four bytes from 0xC1FFFFFE would run two bytes
    // past the end, so the whole span is checked, not just its start.
    EXPECT_FALSE(memory.isRam(0xC1FFFFFE, 4));
    EXPECT_FALSE(memory.isRam(0xBFFFFFFF));
}

TEST_F(PhysicalMemoryTest, ScatteredFramesLieInTheDefaultRegionAndRepeatWithTheSeed) {
    void* block = commit(0x10000);
    ASSERT_NE(block, nullptr);
    std::vector<std::uint32_t> frames = framesOf(block, 16);
    std::set<std::uint32_t> distinct(frames.begin(), frames.end());
    EXPECT_EQ(distinct.size(), 16u);
    bool contiguous = true;
    for (std::size_t i = 1; i < frames.size(); ++i) contiguous = contiguous && frames[i] == frames[i - 1] + page;
    // The frames count as scattered as soon as any frame is not exactly one page after the one
    // before it.
    EXPECT_FALSE(contiguous);
    for (std::uint32_t f : frames) {
        // 0xC1000000 is 0xC0000000 + 16 MiB, the start of the upper half.
        EXPECT_GE(f, 0xC1000000u);  // the upper half of 32 MiB
        EXPECT_LT(f, 0xC2000000u);
        EXPECT_EQ(f % page, 0u);
    }

    // A fresh machine from the same profile must hand out the same scattered sequence. The repeat
    // is read through `again`, the machine resetMachine returns.
    sandbox::Machine& again = sandbox::resetMachine(machine.profile);
    void* second = platform::virtualAlloc(nullptr, 0x10000, platform::memCommit, 0x204);
    std::vector<std::uint32_t> repeated;
    for (std::uint32_t i = 0; i < 16; ++i) {
        repeated.push_back(again.addressSpace.committedPage(static_cast<std::uint8_t*>(second) + i * page)->physical);
    }
    EXPECT_EQ(repeated, frames);
}

TEST_F(PhysicalMemoryTest, OrderAndRegionAreSetByTheTest) {
    // A region of exactly four frames: the four-page commit drains it, so freeFrames drops to 0
    // and a further one-page commit fails.
    memory.setFrameRegion(0xC0400000, 4 * page);
    memory.setFrameOrder(FrameOrder::descending);
    void* block = commit(4 * page);
    // In descending order the highest frame, 0xC0403000, is handed out first, down to 0xC0400000.
    EXPECT_EQ(framesOf(block, 4), (std::vector<std::uint32_t>{0xC0403000, 0xC0402000, 0xC0401000, 0xC0400000}));
    EXPECT_EQ(memory.freeFrames(), 0u);
    EXPECT_EQ(commit(page), nullptr);

    // Releasing the block returns all four frames to the region. Ascending order then starts again
    // from the lowest, 0xC0400000.
    ASSERT_TRUE(platform::virtualFree(block, 0, platform::memRelease));
    memory.setFrameOrder(FrameOrder::ascending);
    block = commit(2 * page);
    EXPECT_EQ(framesOf(block, 2), (std::vector<std::uint32_t>{0xC0400000, 0xC0401000}));
}

TEST_F(PhysicalMemoryTest, CommittedPagesAreClearedAndShareTheirBytesWithTheirFrames) {
    auto* block = static_cast<std::uint8_t*>(commit(page));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(std::all_of(block, block + page, [](std::uint8_t b) { return b == 0; }));
    // This is the physical address of block + 0x10 itself, offset included: reading there finds
    // the bytes copied to block + 0x10. The final check masks the offset off to find the page's
    // frame.
    std::uint32_t physical = addresses.committedPage(block + 0x10)->physical;
    std::memcpy(block + 0x10, "staged", 6);

    char seen[6];
    ASSERT_TRUE(memory.read(physical, seen, 6));
    EXPECT_EQ(std::string(seen, 6), "staged");
    ASSERT_TRUE(memory.write(physical, "frame!", 6));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block) + 0x10, 6), "frame!");

    // The block takes a whole granule of address space, but only the pages asked for
    // are committed.
    commit(3 * page);
    std::vector<sandbox::CommittedFrame> frames = memory.committedFrames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end(),
                               [](auto& a, auto& b) { return a.physical < b.physical; }));
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [&](auto& f) { return f.physical == (physical & ~0xFFFu); }));
}

TEST_F(PhysicalMemoryTest, UntouchedRamHoldsThePatternAndReleasedFramesKeepTheirBytes) {
    // RAM that no page has touched reads the fill pattern. 0xE0000000 lies outside RAM, so there
    // is no value at all.
    EXPECT_EQ(memory.readWord(0xC0200000), 0xA5A5A5A5u);
    EXPECT_EQ(memory.readWord(0xE0000000), std::nullopt);

    auto* block = static_cast<std::uint8_t*>(commit(page));
    std::uint32_t physical = addresses.committedPage(block)->physical;
    std::memcpy(block, "kept", 4);
    std::size_t freeBefore = memory.freeFrames();
    ASSERT_TRUE(platform::virtualFree(block, 0, platform::memRelease));
    // Release gives exactly one frame back, and no block remains in the address space.
    EXPECT_EQ(memory.freeFrames(), freeBefore + 1);
    EXPECT_EQ(addresses.blockCount(), 0u);
    char seen[4];
    ASSERT_TRUE(memory.read(physical, seen, 4));
    // The released frame is not cleared, so its bytes can still be read through the physical view
    // while nothing reuses it.
    EXPECT_EQ(std::string(seen, 4), "kept");
    EXPECT_TRUE(memory.committedFrames().empty());
}

TEST_F(PhysicalMemoryTest, CommitFailsOnTheFaultAndOnlyReleaseOfABlockStartSucceeds) {
    machine.faults.commitFails = true;
    EXPECT_EQ(commit(page), nullptr);
    machine.faults.commitFails = false;
    auto* block = static_cast<std::uint8_t*>(commit(page));
    // Only memRelease with size 0 at the block's start succeeds. An inner address, a nonzero size
    // or memDecommit are each refused, and a second release of the same block fails because the
    // block is gone.
    EXPECT_FALSE(platform::virtualFree(block + page, 0, platform::memRelease));
    EXPECT_FALSE(platform::virtualFree(block, page, platform::memRelease));
    EXPECT_FALSE(platform::virtualFree(block, 0, platform::memDecommit));
    EXPECT_TRUE(platform::virtualFree(block, 0, platform::memRelease));
    EXPECT_FALSE(platform::virtualFree(block, 0, platform::memRelease));
}

// Windows CE takes the heap and committed pages from one program memory: what the heap
// holds, the page pool cannot have.
TEST_F(PhysicalMemoryTest, HeapAndCommittedPagesShareProgramMemory) {
    constexpr std::uint32_t mib = 1u << 20;
    // ipaq-h3600: 16 MiB of program memory, half its RAM.
    void* held = platform::heapAlloc(15 * mib);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(commit(mib + page), nullptr);
    void* block = commit(mib);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(platform::heapAlloc(1), nullptr);
    platform::heapFree(held);
    // After the free, held() is back to 0 while peak() keeps the high mark of 15 MiB. The 8 MiB
    // commit shows the freed heap went back to the page pool.
    EXPECT_EQ(machine.heap.held(), 0u);
    EXPECT_EQ(machine.heap.peak(), 15 * mib);
    EXPECT_NE(commit(8 * mib), nullptr);
}

TEST_F(PhysicalMemoryTest, ABlockOfAReplacedMachineFreesUncounted) {
    void* before = platform::heapAlloc(page);
    ASSERT_NE(before, nullptr);
    sandbox::Machine& again = sandbox::resetMachine(machine.profile);
    void* now = platform::heapAlloc(100);
    // `before` came from the replaced machine, so freeing it leaves the new heap's count
    // untouched: held stays at exactly the 100 bytes of `now`.
    platform::heapFree(before);
    EXPECT_EQ(again.heap.held(), 100u);
    platform::heapFree(now);
    EXPECT_EQ(again.heap.held(), 0u);
}

TEST_F(PhysicalMemoryTest, HeapRequestsBeyondTheMachinesRamFail) {
    // One byte more than the machine's whole 32 MiB of RAM is refused, while a small request still
    // succeeds.
    EXPECT_EQ(platform::heapAlloc((32u << 20) + 1), nullptr);
    void* block = platform::heapAlloc(64);
    EXPECT_NE(block, nullptr);
    platform::heapFree(block);
}

}  // namespace
