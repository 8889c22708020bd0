// Learning physical addresses by locking pages.
#include "console/Console.h"
#include "memory/LockPagesMemoryManager.h"
#include "tests/support/PagePoolTest.h"

namespace {

// What the stand-in LockPages and UnlockPages do.
std::uint32_t reportedFrame;
// Both flags are reset to true by the fixture, because these globals outlive each test.
bool lockSucceeds;
bool unlockSucceeds;

bool standInLock(void*, std::uint32_t length, std::uint32_t* frames, std::int32_t flags) {
    // Only a lock of one 4096-byte page with flags 1 is accepted; the frame is written only when
    // the lock succeeds.
    if (length != 4096 || flags != 1) return false;
    if (lockSucceeds) frames[0] = reportedFrame;
    return lockSucceeds;
}

bool standInUnlock(void*, std::uint32_t) { return unlockSucceeds; }

class LockPagesTest : public PagePoolTest {
protected:
    LockPagesTest() {
        lockSucceeds = true;
        unlockSucceeds = true;
    }
    // Each manager works with 4096-byte pages and takes the shift that turns a frame number into
    // an address.
    LockPagesMemoryManager standIn(std::uint32_t shift) {
        return LockPagesMemoryManager(standInLock, standInUnlock, &console, 4096, shift);
    }
};

TEST_F(LockPagesTest, AnnouncesItself) {
    makeManager();
    EXPECT_EQ(takeText(), "MemoryManager: LockPages\n");
}

TEST_F(LockPagesTest, FrameNumbersBecomePageAddresses) {
    struct Case {
        std::uint32_t shift;
        std::uint32_t frame;
        std::uint32_t physical;
    };
    // The frame is shifted left by `shift` and its low 12 bits dropped: for example, 0x30481 << 14
    // = 0xC1204000.
    const Case cases[] = {
        {0, 0xC1234567, 0xC1234000},
        {4, 0x0C123456, 0xC1234000},
        {12, 0x000C1234, 0xC1234000},
        {14, 0x00030481, 0xC1204000},  // wider than a page: the number moves left
    };
    for (const Case& c : cases) {
        reportedFrame = c.frame;
        LockPagesMemoryManager manager = standIn(c.shift);
        int page = 0;
        EXPECT_EQ(manager.physicalAddress(&page), c.physical) << "shift " << c.shift;
    }
}

TEST_F(LockPagesTest, LockFailureMeansNotFoundAndUnlockFailureIsOnlyReported) {
    reportedFrame = 0xC0001000;
    LockPagesMemoryManager manager = standIn(0);
    int page = 0;
    lockSucceeds = false;
    // When the lock fails, no address is returned at all.
    EXPECT_EQ(manager.physicalAddress(&page), MemoryManager::noAddress);
    lockSucceeds = true;
    unlockSucceeds = false;
    takeText();
    // When the unlock fails, the address from the lock is still returned; only a line is printed.
    EXPECT_EQ(manager.physicalAddress(&page), 0xC0001000u);
    EXPECT_EQ(takeText(), "can't unlock pages\n");
}

TEST_F(LockPagesTest, LockFailingForPageZeroMapsNothing) {
    machine.faults.coreLibrary.lockFailsAtPage = 0;
    takeText();
    ASSERT_TRUE(memoryManager->allocatePages(0x10000));
    // A lock that fails on page 0 maps no page, yet allocatePages still returns true.
    EXPECT_EQ(takeText(), "address translation table 16 pages. (0x80 bytes)\n"
                          "page#0 not found\n"
                          "allocated 16 page. mapped 0 page.\n");
}

TEST_F(LockPagesTest, EveryPageIsUnlockedAgainAndShiftedFramesStillGiveTheTruePages) {
    // The core library and the manager must use the same shift, 4; the address has to equal the
    // committed page's true physical address.
    machine.coreLibrary.pageFrameShift = 4;
    makeManager(4096, 4);
    ASSERT_TRUE(memoryManager->allocatePages(0x10000));
    // 64 KiB are 16 pages, and each is locked once and unlocked once.
    EXPECT_EQ(machine.coreLibrary.locks, 16);
    EXPECT_EQ(machine.coreLibrary.unlocks, 16);
    void* page = nullptr;
    std::uint32_t physical = 0;
    ASSERT_TRUE(memoryManager->takeNextPage(page, physical));
    EXPECT_EQ(physical, machine.addressSpace.committedPage(page)->physical);
}

}  // namespace
