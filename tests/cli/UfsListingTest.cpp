// tembrel ls over hand-made UFS cards whose inodes claim more than they hold: the
// listing reads what the boot loader would read, and refuses what it would refuse,
// without taking the claimed sizes as memory to fill.
#include <gtest/gtest.h>

#include "cli/UfsListing.h"
#include "sandbox/devices/BlockDevice.h"
#include "tests/file/UfsBuilder.h"
#include "tests/support/SandboxTest.h"

namespace {

constexpr std::uint16_t directoryMode = 0x41ED;
constexpr std::uint16_t linkMode = 0xA1ED;

class UfsListingTest : public SandboxTest {
protected:
    explicit UfsListingTest(UfsBuilder::Options options = {}) : builder(options) {}

    /// The names (with a link's target) that listing `path` gives, or its error.
    std::string list(const char* path) {
        sandbox::attachDisk(1, builder.image());
        std::vector<ListedEntry> entries;
        std::string error;
        if (!listUfsDirectory(1, path, entries, error)) return "error: " + error;
        std::string names;
        for (const ListedEntry& e : entries) names += e.name + (e.type == 'l' ? " -> " + e.target : "") + ";";
        return names;
    }

    UfsBuilder builder;
};

TEST_F(UfsListingTest, ADirectoryOfGigabytesOfHolesListsTheEntriesItHolds) {
    // Entries in block 0 and in block 20 (single indirect); the rest of the 3.75 GB the
    // inode claims is holes, above the last indirect block too.
    std::uint32_t first = builder.addBlock(builder.entryBlock("first", 4));
    std::uint32_t single = builder.addIndirect({{8, builder.addBlock(builder.entryBlock("second", 5))}});
    builder.setInode(3, directoryMode, 0xF0000000u, {first}, {single});
    builder.addFile(4, "one");
    builder.addFile(5, "two");
    builder.addDirectory(2, 2, {{"holes", 3}});
    EXPECT_EQ(list("/holes"), "first;second;");
}

TEST_F(UfsListingTest, ALinkThatClaimsMoreThanABlockIsAReadError) {
    builder.setInode(3, linkMode, 0xFFFFFFFFu, {builder.addBlock("/far", true)});
    builder.addDirectory(2, 2, {{"link", 3}});
    EXPECT_EQ(list("/"), "error: read error");
}

TEST_F(UfsListingTest, AFailureAfterADamagedEntryIsNamedForWhatItIs) {
    // The walk goes past the damaged entry behind "link"; the link then cannot be read,
    // and that failure, not the damage before it, is the one the listing names.
    builder.setInode(3, linkMode, 0xFFFFFFFFu, {builder.addBlock("/far", true)});
    builder.addFile(4, "x");
    builder.addDirectory(2, 2, {{"link", 3}, {"x", 4}});
    std::uint32_t rootBlock = builder.get32(builder.inodeOffset(2) + 40);
    builder.put16(builder.fragmentOffset(rootBlock) + 40 + 4, 4);  // "x": a record shorter than its header
    EXPECT_EQ(list("/"), "error: read error");
}

class UfsListingLongInodeLinks : public UfsListingTest {
protected:
    UfsListingLongInodeLinks() : UfsListingTest({.maxSymlinkLength = 200}) {}
};

TEST_F(UfsListingLongInodeLinks, ALinkLongerThanTheInodeCanHoldIsRefusedAsTheReaderRefusesIt) {
    // The superblock says links under 200 bytes live in the inode, which has room for 60.
    builder.setInode(3, linkMode, 100, {});
    builder.addSymlink(4, "short");
    builder.addDirectory(2, 2, {{"short", 4}});
    EXPECT_EQ(list("/"), "short -> short;");
    builder.addDirectory(2, 2, {{"short", 4}, {"long", 3}});
    EXPECT_EQ(list("/"), "error: ufs: symbolic link of 100 bytes cannot be held in its inode");
}

}  // namespace
