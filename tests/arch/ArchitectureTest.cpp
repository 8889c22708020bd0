// The base of the back ends: the core-library lookup, the pool reservation and the
// platform description.
#include <gtest/gtest.h>

#include "arch/Architecture.h"
#include "boot/BootMenu.h"
#include "platform/ui.h"
#include "tests/arch/BackEndTest.h"

namespace {

/// The base alone, for what it does by itself.
class BaseOnly : public Architecture {
public:
    // Both of the base's last two constructor arguments are the boot menu singleton, and the
    // overrides do nothing, so each test sees only what the base does by itself.
    BaseOnly(Console** console, MemoryManager** memoryManager)
        : Architecture(console, memoryManager, *BootMenu::instance(), *BootMenu::instance()) {}
    [[nodiscard]] bool init() override { return true; }
    [[nodiscard]] bool setupLoader() override { return true; }
    void jump(std::uint32_t, std::uint32_t) override {}
};

class ArchitectureTest : public BackEndTest {
protected:
    // The base holds the addresses of the fixture's console and memory manager pointers, not the
    // objects themselves.
    BaseOnly base{&console, &memoryManager};
};

// Three lookups, including one that fails, add exactly one load of the core library and show no
// warning box.
TEST_F(ArchitectureTest, LooksProceduresUpInTheCoreLibraryLoadedOnce) {
    int loadsBefore = machine.coreLibrary.loads;
    EXPECT_NE(base.lockPagesProcedure(), nullptr);
    EXPECT_NE(base.unlockPagesProcedure(), nullptr);
    EXPECT_EQ(base.getProcedure(u"NoSuchCall"), nullptr);
    EXPECT_EQ(machine.coreLibrary.loads, loadsBefore + 1);
    EXPECT_TRUE(machine.traces.boxes.empty());
}

// Only the back end that loaded the library frees it, once, when it is destroyed; a second back
// end that never looks anything up adds no free while it lives.
TEST_F(ArchitectureTest, FreesTheCoreLibraryWithTheBackEnd) {
    {
        BaseOnly other(&console, &memoryManager);
        EXPECT_NE(other.getProcedure(u"LockPages"), nullptr);
    }
    EXPECT_EQ(machine.coreLibrary.frees, 1);
    BaseOnly unused(&console, &memoryManager);
    EXPECT_EQ(machine.coreLibrary.frees, 1);
}

// Each failed lookup tries the load again and shows its own warning box over the root window.
TEST_F(ArchitectureTest, MissingCoreLibraryWarnsAtEveryLookup) {
    machine.faults.coreLibrary.missing = true;
    EXPECT_EQ(base.lockPagesProcedure(), nullptr);
    EXPECT_EQ(base.unlockPagesProcedure(), nullptr);
    ASSERT_EQ(machine.traces.boxes.size(), 2u);
    for (const sandbox::MessageBoxRecord& box : machine.traces.boxes) {
        EXPECT_EQ(box.text, u"Can't load coredll.dll.");
        EXPECT_EQ(box.caption, u"WARNING");
        EXPECT_EQ(box.style, 0x30u);
        EXPECT_EQ(box.owner, &rootWindow);
    }
    // Each box is followed by one window update.
    EXPECT_EQ(machine.traces.windowUpdates, 2u);
    // The library is tried again at the next lookup.
    machine.faults.coreLibrary.missing = false;
    EXPECT_NE(base.lockPagesProcedure(), nullptr);
    // The successful retry shows no new box.
    EXPECT_EQ(machine.traces.boxes.size(), 2u);
}

struct PoolCase {
    std::uint32_t bytes;
    const char* table;  // the memory manager's line for the pool it was asked for
};

class AllocateMemory : public ArchitectureTest, public ::testing::WithParamInterface<PoolCase> {};

// Only the memory manager's first line, which names the pool it was asked for, is compared.
TEST_P(AllocateMemory, ReservesTaggedPagesAndFourSpareOnes) {
    ASSERT_TRUE(base.allocateMemory(GetParam().bytes));
    EXPECT_EQ(lines(takeText()).front(), GetParam().table);
}

// A tagged page carries 4080 bytes and each table entry takes 8 bytes. For example, 0x200000 bytes
// need 515 pages (514 hold only 2097120), and four more make 519 pages, 0x207000, which rounds up
// to 0x210000: 528 pages and a 0x1080-byte table. The sizes 4080 and 4081 lie on either side of
// one page's payload, yet both stay inside the 16-page granule.
INSTANTIATE_TEST_SUITE_P(Sizes, AllocateMemory,
                         ::testing::Values(
                             // Four pages, raised to the 64 KiB granule.
                             PoolCase{0, "address translation table 16 pages. (0x80 bytes)\n"},
                             PoolCase{4080, "address translation table 16 pages. (0x80 bytes)\n"},
                             PoolCase{4081, "address translation table 16 pages. (0x80 bytes)\n"},
                             // 0x203000 bytes of tagged pages and four more: 0x207000, then 0x210000.
                             PoolCase{0x200000, "address translation table 528 pages. (0x1080 bytes)\n"}));

// The refused request leaves no block in the address space.
TEST_F(ArchitectureTest, RefusesAPoolThat32BitsCannotSize) {
    EXPECT_FALSE(base.allocateMemory(0xFFFFFFFF));
    EXPECT_EQ(takeText(), "memory request 0xffffffff is too large.\n");
    EXPECT_EQ(machine.addressSpace.blockCount(), 0u);
}

// The expected text follows the machine's defaults, a 640x240 screen at 16 bits per pixel.
TEST_F(ArchitectureTest, SystemInfoDescribesThePlatformInFixedColumns) {
    base.systemInfo();
    std::string text = takeText();
    EXPECT_EQ(text,
              "_WIN32_WCE = 420\n"
              "GetVersionEx\n"
              "Windows CE 4.20\n"
              "GetSystemInfo:\n"
              "wProcessorArchitecture      0x5\n"
              "wProcessorLevel             0x4\n"
              "wProcessorRevision          0xb\n"
              "dwPageSize                  0x1000\n"
              "dwAllocationGranularity     0x00010000\n"
              "dwProcessorType             0xa11\n"
              "Display: 640x240 16bpp\n");
    // Every name is padded so that its value starts at column 28; "wProcessorArchitecture" is 22
    // characters followed by 6 spaces.
    for (const std::string& line : lines(text)) {
        if (line.starts_with("w") || line.starts_with("dw")) {
            EXPECT_EQ(line.find("0x"), 28u) << line;
        }
    }
}

// When the core library lacks GetVersionEx, the base falls back to GetVersionExW and prints the
// machine's version, here 5.1.
TEST_F(ArchitectureTest, SystemInfoFallsBackToTheStaticVersionQuery) {
    machine.faults.coreLibrary.missingProcedures.insert(u"GetVersionEx");
    machine.version.majorVersion = 5;
    machine.version.minorVersion = 1;
    base.systemInfo();
    std::vector<std::string> text = lines(takeText());
    EXPECT_EQ(text[1], "GetVersionExW\n");
    EXPECT_EQ(text[2], "Windows CE 5.1\n");
}

// The display line takes the size and depth of the machine's screen, not fixed values.
TEST_F(ArchitectureTest, SystemInfoShowsTheScreenItselfAsTheDisplay) {
    machine.displayWidth = 480;
    machine.displayHeight = 800;
    machine.displayDepth = 8;
    base.systemInfo();
    EXPECT_EQ(lines(takeText()).back(), "Display: 480x800 8bpp\n");
}

}  // namespace
