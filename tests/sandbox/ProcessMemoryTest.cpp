// The program's process memory: its pages are frames of the machine's program memory,
// the same bytes to the core and to the machine, and its heap is held by the machine's.
#include <gtest/gtest.h>

#include "sandbox/machine/Machine.h"
#include "sandbox/wince/ProcessMemory.h"

namespace {

using sandbox::wince::ProcessMemory;
constexpr std::uint32_t page = 4096;

class ProcessMemoryTest : public ::testing::Test {
protected:
    sandbox::Machine& machine = sandbox::resetMachine(*sandbox::findProfile("jornada720"));
    sandbox::ArmCore core{machine.profile.processor};
    ProcessMemory memory{machine, core};

    void SetUp() override { ASSERT_TRUE(memory.mapImage(0x10000, std::vector<std::uint8_t>(page), 64 * 1024)); }
};

TEST_F(ProcessMemoryTest, CommitsIntoAReservationPageByPageFromTheMachinesFrames) {
    std::size_t free = machine.frames.freeFrames();
    std::uint32_t base = memory.reserve(4 << 20);
    ASSERT_NE(base, 0u);
    EXPECT_EQ(machine.frames.freeFrames(), free);
    ASSERT_EQ(memory.commit(base, 2 * page), base);
    std::uint32_t word = 0x12345678;
    ASSERT_TRUE(core.write(base + page + 8, &word, 4));
    // Committing over a committed page takes a frame for the new page only and keeps
    // what the old one holds.
    ASSERT_EQ(memory.commit(base + page, 2 * page), base + page);
    EXPECT_EQ(machine.frames.freeFrames(), free - 3);
    std::uint32_t back = 0;
    ASSERT_TRUE(core.read(base + page + 8, &back, 4));
    EXPECT_EQ(back, word);
    // The core and the machine's physical memory see the same bytes.
    std::optional<std::uint32_t> physical = memory.physical(base + page + 8);
    ASSERT_TRUE(physical);
    EXPECT_EQ(machine.frames.readWord(*physical), word);
    EXPECT_FALSE(memory.physical(base + 3 * page));

    EXPECT_TRUE(memory.release(base));
    EXPECT_EQ(machine.frames.freeFrames(), free);
    EXPECT_FALSE(core.read(base + page + 8, &back, 4));
    EXPECT_FALSE(memory.release(base));
}

TEST_F(ProcessMemoryTest, RefusesCommitsOutsideAReservationAndWhenTheMachineFails) {
    std::uint32_t base = memory.reserve(page);
    EXPECT_EQ(memory.commit(base + 0x10000, page), 0u) << "outside every reservation";
    EXPECT_EQ(memory.commit(base + 0xF000, 2 * page), 0u) << "past the reservation's end";
    EXPECT_EQ(memory.commit(base, 0), 0u);
    machine.faults.commitFails = true;
    EXPECT_EQ(memory.commit(base, page), 0u);
    EXPECT_EQ(memory.commit(0, page), 0u);
}

TEST_F(ProcessMemoryTest, TheHeapReusesAndJoinsFreedBlocksAndFailsWithTheMachinesHeap) {
    std::uint32_t a = memory.allocate(100), b = memory.allocate(3), c = memory.allocate(8);
    ASSERT_NE(a * b * c, 0u);
    EXPECT_EQ(b, a + 104) << "blocks are 8-byte aligned";
    EXPECT_TRUE(memory.free(b));
    EXPECT_FALSE(memory.free(b));
    EXPECT_EQ(memory.allocate(8), b);
    std::size_t held = machine.heap.held();
    for (std::uint32_t block : {a, b, c}) EXPECT_TRUE(memory.free(block));
    EXPECT_LT(machine.heap.held(), held);
    // Freed neighbours join again: the whole heap is one block.
    std::uint32_t whole = memory.allocate(ProcessMemory::heapSize);
    EXPECT_EQ(whole, ProcessMemory::heapBase);
    EXPECT_TRUE(memory.free(whole));
    EXPECT_EQ(memory.allocate(0xFFFFFFFF), 0u);
    machine.faults.heapExhausted = true;
    EXPECT_EQ(memory.allocate(16), 0u);
}

}  // namespace
