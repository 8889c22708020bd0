// The UFS reader over hand-made file systems: every level of the block map, holes, the
// index cache, old directories, and fields that a damaged card could carry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "tests/file/IoResultPrinting.h"
#include "file/UfsFile.h"
#include "file/Winblk.h"
#include "sandbox/devices/BlockDevice.h"
#include "tests/file/DiskImages.h"
#include "tests/file/SameBytes.h"
#include "tests/file/UfsBuilder.h"
#include "tests/support/SandboxTest.h"

using ::testing::HasSubstr;

namespace {

constexpr std::uint32_t blockSize = 4096;
constexpr std::uint16_t fileMode = 0x81A4;
constexpr std::uint16_t directoryMode = 0x41ED;
constexpr std::uint32_t sb = UfsBuilder::superblockOffset;

// With 64 addresses per indirect block the triple-indirect range, and its end, lie
// within reach of 32-bit positions.
constexpr std::uint32_t single = 12;
// With 64 addresses, doubleStart = 12 + 64 = 76, tripleStart = 76 + 4096 = 4172 and beyondTriple =
// 4172 + 262144 = 266316, the block the refusal message names; 266316 * 4096 still fits in 32
// bits.
constexpr std::uint32_t doubleStart = single + 64;
constexpr std::uint32_t tripleStart = doubleStart + 64 * 64;
constexpr std::uint32_t beyondTriple = tripleStart + 64 * 64 * 64;

std::string blockOf(char tag) { return patternBytes(blockSize, static_cast<std::uint32_t>(tag)); }

class UfsReader : public SandboxTest {
protected:
    explicit UfsReader(UfsBuilder::Options options = {}) : builder(options) {}

    /// A root holding "file" (inode 4, 10000 bytes in direct blocks) and `more`.
    void buildRoot(std::vector<std::pair<std::string, std::uint32_t>> more = {}) {
        // "file" goes in first, after "." and "..", so it is always the root's third entry, which
        // rootEntry relies on.
        builder.addFile(4, patternBytes(10000, 4));
        more.insert(more.begin(), {"file", 4});
        builder.addDirectory(2, 2, more);
    }

    // image() returns a new vector, so damage has to be done on the builder before this call to
    // reach the disk.
    void attach() { disk = &sandbox::attachDisk(1, builder.image()); }

    IoResult open(const char* path) {
        // The block device is opened once per OpenFile; later opens reuse it and only run ufsOpen.
        if (!file.deviceData) {
            IoResult device = winblkOpen(file, "DSK", 1, 0);
            if (device != io::ok) return device;
        }
        return ufsOpen(file, path);
    }

    std::string readAt(std::uint32_t position, std::uint32_t count, IoResult* result = nullptr) {
        std::string buffer(count, '\0');
        std::uint32_t remaining = 0;
        // Every read seeks first, so cases may jump backwards and forwards in any order.
        EXPECT_EQ(ufsSeek(file, position, SeekOrigin::start), position);
        IoResult r = ufsRead(file, buffer.data(), count, &remaining);
        if (result != nullptr) *result = r;
        // count - remaining is what was delivered; a short read leaves a short string.
        buffer.resize(count - remaining);
        return buffer;
    }

    /// Read requests the disk answers while `step` runs.
    std::uint32_t requestsFor(const std::function<void()>& step) {
        std::uint32_t before = disk->readRequests;
        step();
        return disk->readRequests - before;
    }

    std::string log() const { return utf8(machine.traces.debugLog); }

    UfsBuilder builder;
    sandbox::DiskSettings* disk = nullptr;
    OpenFile file;
};

/// "sparse" (inode 3): data blocks at every level of the map with holes between them.
class UfsSparse : public UfsReader {
protected:
    UfsSparse() : UfsReader({.addressesPerBlock = 64}) {
        UfsBuilder& b = builder;
        // d0 is file block 0; s3 lands at 12 + 3 = 15; d27 at 76 + 2 * 64 + 7 = 211; t5 and t6 at
        // 4172 + 5 and 4172 + 6, under entry 0 of each triple level.
        std::uint32_t d0 = b.addBlock(blockOf('a'));
        std::uint32_t s3 = b.addBlock(blockOf('b'));
        std::uint32_t d27 = b.addBlock(blockOf('c'));
        std::uint32_t t5 = b.addBlock(blockOf('d'));
        std::uint32_t t6 = b.addBlock(blockOf('e'));
        std::uint32_t singleBlock = b.addIndirect({{3, s3}});
        std::uint32_t doubleBlock = b.addIndirect({{2, b.addIndirect({{7, d27}})}});
        // Kept in tripleSecond so a test can fail the read of this second-level block.
        tripleSecond = b.addIndirect({{0, b.addIndirect({{5, t5}, {6, t6}})}});
        std::uint32_t tripleBlock = b.addIndirect({{0, tripleSecond}});
        // The size reaches tripleStart + 8192 = 12364 blocks, so the last block, 12363, lies under
        // triple entry 1, which has no block and reads as a hole.
        b.setInode(3, fileMode, std::uint64_t{tripleStart + 2 * 64 * 64} * blockSize, {d0}, {singleBlock, doubleBlock, tripleBlock});
        // "huge" has no blocks at all; its size runs one block past the triple range, so a read
        // there is within the size and meets the map's limit instead.
        b.setInode(5, fileMode, std::uint64_t{beyondTriple + 1} * blockSize, {}, {});
        // "holes" (inode 6): a directory with one entry in each of a few blocks spread
        // over the same levels, and holes everywhere else.
        std::uint32_t n0 = b.addBlock(b.entryBlock("direct", 4));
        // Past the direct block n0, these sit at blocks 17 and 18, at 76 + 3 * 64 + 9 = 277 and at
        // 4172 + 4096 + 63 = 8331, each behind holes in the levels above it.
        std::uint32_t s5 = b.addBlock(b.entryBlock("single", 4));
        std::uint32_t s6 = b.addBlock(b.entryBlock("next", 4));
        std::uint32_t d9 = b.addBlock(b.entryBlock("double", 4));
        std::uint32_t t63 = b.addBlock(b.entryBlock("triple", 4));
        std::uint32_t holesSingle = b.addIndirect({{5, s5}, {6, s6}});
        std::uint32_t holesDouble = b.addIndirect({{3, b.addIndirect({{9, d9}})}});
        std::uint32_t holesTriple = b.addIndirect({{1, b.addIndirect({{0, b.addIndirect({{63, t63}})}})}});
        b.setInode(6, directoryMode, std::uint64_t{tripleStart + 2 * 64 * 64} * blockSize, {n0},
                   {holesSingle, holesDouble, holesTriple});
        buildRoot({{"sparse", 3}, {"huge", 5}, {"holes", 6}});
        attach();
    }

    std::uint32_t tripleSecond = 0;
};

TEST_F(UfsSparse, BlocksAtEveryLevelOfTheMapAndHolesBetweenThem) {
    ASSERT_EQ(open("/sparse"), io::ok);
    const std::string zeros(blockSize, '\0');
    struct Case {
        std::uint32_t block;
        std::string bytes;
    } cases[] = {
        {0, blockOf('a')},
        {1, zeros},                                // direct hole
        {single + 3, blockOf('b')},                // single indirect
        {single + 4, zeros},                       // hole in the single-indirect block
        {0, blockOf('a')},                         // back to a block the buffer held before
        {doubleStart + 2 * 64 + 7, blockOf('c')},  // double indirect
        {doubleStart + 5, zeros},                  // missing second-level block
        {tripleStart + 5, blockOf('d')},           // triple indirect
        {tripleStart + 6, blockOf('e')},
        {tripleStart + 64 * 64 + 1, zeros},        // missing second-level block of the triple
        {tripleStart + 2 * 64 * 64 - 1, zeros},    // the last block
    };
    // Block 0 is read again after the single-indirect case, so the buffer must switch back to a
    // direct block.
    for (const Case& c : cases) EXPECT_TRUE(sameBytes(readAt(c.block * blockSize, blockSize), c.bytes)) << "block " << c.block;
}

TEST_F(UfsSparse, IndexCacheSavesIndirectReadsWithinItsGroup) {
    ASSERT_EQ(open("/sparse"), io::ok);
    // Four requests: the triple, second- and third-level blocks and the data. The neighbour then
    // needs only its data, since the third-level block is held.
    EXPECT_EQ(requestsFor([&] { readAt((tripleStart + 5) * blockSize, blockSize); }), 4u);  // three levels and the data
    EXPECT_EQ(requestsFor([&] { readAt((tripleStart + 6) * blockSize, blockSize); }), 1u);
    EXPECT_EQ(requestsFor([&] { readAt((tripleStart + 7) * blockSize, blockSize); }), 0u);  // a hole
    EXPECT_EQ(requestsFor([&] { readAt((tripleStart + 7) * blockSize + 100, 100); }), 0u);  // the buffered block
    // The next group: two levels, then a hole.
    EXPECT_EQ(requestsFor([&] { readAt((tripleStart + 64) * blockSize, blockSize); }), 2u);
}

TEST_F(UfsSparse, AFailedIndirectReadLeavesNoStaleBlockBehind) {
    ASSERT_EQ(open("/sparse"), io::ok);
    ASSERT_TRUE(sameBytes(readAt(0, blockSize), blockOf('a')));
    // Fragments are 512 bytes here, so the fragment address of the second-level block is also its
    // sector.
    disk->readStatus[tripleSecond] = 30;
    IoResult result;
    EXPECT_EQ(readAt((tripleStart + 5) * blockSize, blockSize, &result), "");
    EXPECT_EQ(result, io::ioError);
    disk->readStatus.clear();
    // Block 0 was buffered before the failure; it must still read back as 'a' after it.
    EXPECT_TRUE(sameBytes(readAt(0, blockSize), blockOf('a')));
}

TEST_F(UfsSparse, BlocksBeyondTheTripleIndirectRangeAreRefused) {
    ASSERT_EQ(open("/huge"), io::ok);
    IoResult result;
    EXPECT_EQ(readAt(beyondTriple * blockSize, 10, &result), "");
    EXPECT_EQ(result, io::fileTooBig);
    EXPECT_THAT(log(), HasSubstr("ufs: file block 266316 is beyond the indirect blocks\n"));
}

TEST_F(UfsSparse, ADirectorySearchSkipsItsHolesToTheNextMappedBlock) {
    // Each name lies in the first mapped block after a run of holes: skipping one block
    // too far, or not far enough into the next group, would miss it.
    for (const char* path : {"/holes/direct", "/holes/single", "/holes/next", "/holes/double", "/holes/triple"}) {
        EXPECT_EQ(open(path), io::ok) << path;
        ufsClose(file);
    }
    EXPECT_EQ(open("/holes/absent"), io::noSuchFile);
}

class UfsOldDirectories : public UfsReader {
protected:
    // A zero short-link length makes the builder write old-format directory entries.
    UfsOldDirectories() : UfsReader({.maxSymlinkLength = 0}) {}
};

TEST_F(UfsOldDirectories, NamesCarrySixteenBitLengths) {
    builder.addFile(3, "old kernel");
    builder.addDirectory(5, 2, {{"inner", 3}});
    buildRoot({{"dir", 5}});
    attach();
    // The name is found through old entries at two levels, the root and "dir".
    ASSERT_EQ(open("/dir/inner"), io::ok);
    EXPECT_EQ(readAt(0, 100), "old kernel");
    EXPECT_EQ(open("/file"), io::ok);
}

// Each case damages the built image, then names the result and a piece of the debug log that the
// open of `path` must give.
struct Damage {
    const char* name;
    std::function<void(UfsBuilder&)> apply;
    io::Code result;
    const char* message;
    const char* path = "/file";
};

void PrintTo(const Damage& c, std::ostream* out) { *out << c.name; }

class UfsDamage : public UfsReader, public ::testing::WithParamInterface<Damage> {};

TEST_P(UfsDamage, OpenFailsWithTheReason) {
    // A 100-byte target, longer than the default 60-byte short-link length, so by the builder's
    // rule it does not go inside the inode.
    builder.addSymlink(6, std::string(100, 'x'));
    buildRoot({{"link", 6}});
    GetParam().apply(builder);
    attach();
    EXPECT_EQ(open(GetParam().path), GetParam().result);
    EXPECT_THAT(log(), HasSubstr(GetParam().message));
    // A failed open must leave no file-system state on the OpenFile.
    EXPECT_FALSE(file.fileSystemData);
}

/// Sets the 32-bit field at `offset` of the superblock.
auto field(std::uint32_t offset, std::uint32_t value) {
    // Offsets count from the superblock's start; put32 writes into the builder, so this runs
    // before attach.
    return [=](UfsBuilder& b) { b.put32(sb + offset, value); };
}

/// The offset of the root directory's entry `index` (".", "..", "file", "link").
std::uint32_t rootEntry(UfsBuilder& b, int index) {
    // Each entry is an 8-byte header plus the name and its terminator rounded up to 4: "." and
    // ".." take 12 bytes each and "file" takes 16, so "link" starts at 40.
    static constexpr std::uint32_t offsets[] = {0, 12, 24, 40};
    // Bytes 40 on of inode 2 hold its first direct address, a fragment number, turned here into a
    // byte offset.
    return b.fragmentOffset(b.get32(b.inodeOffset(2) + 40)) + offsets[index];
}

// Writes a 16-bit field `at` bytes into root entry `index`; at offset 4 it is the record length.
auto entry16(int index, std::uint32_t at, std::uint16_t value) {
    return [=](UfsBuilder& b) { b.put16(rootEntry(b, index) + at, value); };
}

// Each case writes one superblock field and expects the open to stop with io::invalid and the
// matching note.
INSTANTIATE_TEST_SUITE_P(
    Superblock, UfsDamage,
    ::testing::Values(
        Damage{"Magic", field(1372, 0x11955), io::invalid, "ufs: no file system (magic 0x11955)\n"},
        Damage{"BlockSizeBelowTheSuperblock", field(48, 512), io::invalid, "bad superblock: block size\n"},
        Damage{"BlockSizeAbove64K", field(48, 131072), io::invalid, "bad superblock: block size\n"},
        Damage{"BlockShiftOutOfRange", field(80, 40), io::invalid, "bad superblock: block shift\n"},
        Damage{"BlockShiftNotTheSize", field(80, 13), io::invalid, "bad superblock: block shift\n"},
        Damage{"FragmentShiftOutOfRange", field(96, 33), io::invalid, "bad superblock: fragment shift\n"},
        Damage{"FragmentsBelowASector", field(96, 4), io::invalid, "bad superblock: fragment shift\n"},
        Damage{"SectorShiftOutOfRange", field(100, 32), io::invalid, "bad superblock: fragment-to-sector shift\n"},
        Damage{"BlockOffsetMask", field(1336, 0xFFFF), io::invalid, "bad superblock: block offset mask\n"},
        Damage{"FragmentMask", field(76, 0), io::invalid, "bad superblock: fragment masks\n"},
        Damage{"NoAddressesPerIndirectBlock", field(116, 0), io::invalid, "addresses per indirect block\n"},
        Damage{"AddressesNotAPowerOfTwo", field(116, 1000), io::invalid, "addresses per indirect block\n"},
        Damage{"AddressesBelowTheIndexCache", field(116, 32), io::invalid, "addresses per indirect block\n"},
        Damage{"AddressesBeyondTheBlock", field(116, 2048), io::invalid, "addresses per indirect block\n"},
        Damage{"NoInodesPerBlock", field(120, 0), io::invalid, "bad superblock: inodes per block\n"},
        Damage{"InodesBeyondTheBlock", field(120, 64), io::invalid, "bad superblock: inodes per block\n"},
        Damage{"NoInodesPerGroup", field(184, 0), io::invalid, "bad superblock: inodes per group\n"},
        Damage{"SectorsBeyond32Bits", field(100, 31), io::invalid, "ufs: fragment 32 is beyond the file system"},
        Damage{"InodeTableBeyondTheFileSystem", field(36, 35), io::invalid, "ufs: fragment 32 is beyond the file system"}),
    [](const auto& info) { return std::string(info.param.name); });

// The damaged entries end the root's only block before "file", which is then not
// found; the note names the damage.
INSTANTIATE_TEST_SUITE_P(
    Directory, UfsDamage,
    ::testing::Values(
        Damage{"RecordLengthZeroInTheMiddle", entry16(1, 4, 0), io::noSuchFile,
               "ufs: corrupt directory entry in the block at 0\n"},
        Damage{"RecordShorterThanItsHeader", entry16(2, 4, 4), io::noSuchFile, "corrupt directory entry"},
        Damage{"RecordPastTheBlock", entry16(2, 4, 1000), io::noSuchFile, "corrupt directory entry"},
        Damage{"HeaderPastTheBlock", entry16(0, 4, 508), io::noSuchFile, "corrupt directory entry"},
        Damage{"NamePastTheRecord", [](UfsBuilder& b) { b.put16(rootEntry(b, 1) + 6, 0xFF04); }, io::noSuchFile,
               "corrupt directory entry"},
        Damage{"RecordLengthZeroFirst", entry16(0, 4, 0), io::noSuchFile,
               "ufs: corrupt directory entry in the block at 0\n"},
        Damage{"InodeBeyondTheFileSystem", [](UfsBuilder& b) { b.put32(rootEntry(b, 2), 1000); }, io::invalid,
               "ufs: inode 1000 is beyond the file system\n"},
        Damage{"SizeBeyond32Bits", [](UfsBuilder& b) { b.put64(b.inodeOffset(4) + 8, 0x100000005); }, io::fileTooBig,
               "ufs: inode 4 is too big\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case opens a path through /link, so the damaged symbolic link must be followed to reach the
// error.
INSTANTIATE_TEST_SUITE_P(
    Symlink, UfsDamage,
    ::testing::Values(
        Damage{"LinkLongerThanItsInodeHolds", field(1320, 200), io::invalid,
               "ufs: symbolic link of 100 bytes cannot be held in its inode\n", "/link/x"},
        Damage{"LinkAndPathBeyondTheNameBuffer", [](UfsBuilder& b) { b.put64(b.inodeOffset(6) + 8, 1022); },
               io::noSuchFile, "", "/link/x"},
        Damage{"LinkSizeBeyond32Bits", [](UfsBuilder& b) { b.put64(b.inodeOffset(6) + 8, ~std::uint64_t{0}); },
               io::fileTooBig, "ufs: inode 6 is too big\n", "/link/x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UfsReader, ReadsOfBlocksBeyondTheFileSystemFail) {
    buildRoot();
    // Bytes 44 on of inode 4 hold its second direct address; 0x7FFFFFF0 is 2147483632, the
    // fragment the note names.
    builder.put32(builder.inodeOffset(4) + 40 + 4, 0x7FFFFFF0);  // the second block
    attach();
    ASSERT_EQ(open("/file"), io::ok);
    IoResult result;
    // Only the first 4096 bytes arrive before the bad second block stops the read.
    EXPECT_TRUE(sameBytes(readAt(0, 10000, &result), patternBytes(10000, 4).substr(0, blockSize)));
    EXPECT_EQ(result, io::invalid);
    EXPECT_THAT(log(), HasSubstr("ufs: fragment 2147483632 is beyond the file system"));
}

TEST_F(UfsReader, DeviceAndHeapFailuresEndTheOpen) {
    buildRoot();
    attach();
    // Sector 16 holds byte 8192, the superblock's start, so the open fails with io::ioError.
    disk->readStatus[16] = 30;
    EXPECT_EQ(open("/file"), io::ioError);
    disk->readStatus.clear();
    machine.faults.heapExhausted = true;
    EXPECT_EQ(open("/file"), io::outOfMemory);
    machine.faults.heapExhausted = false;
    // With both faults cleared, the same open succeeds, so neither failure left state behind.
    EXPECT_EQ(open("/file"), io::ok);
}

TEST_F(UfsReader, SeekOrigins) {
    buildRoot();
    attach();
    EXPECT_EQ(ufsSeek(file, 0, SeekOrigin::start), -1);  // nothing open
    ASSERT_EQ(open("/file"), io::ok);
    struct Case {
        std::int64_t offset;
        SeekOrigin origin;
        std::int64_t position;
    } cases[] = {{100, SeekOrigin::start, 100},
                 {50, SeekOrigin::position, 150},
                 {-200, SeekOrigin::position, -1},
                 {10, SeekOrigin::end, 9990},
                 {0, static_cast<SeekOrigin>(3), -1},  // no origin
                 {0xFFFFFFFF, SeekOrigin::start, 0xFFFFFFFF},
                 {1, SeekOrigin::position, -1},
                 {0x100000000, SeekOrigin::start, -1}};
    // Positions build on each other: 100, then 150, and -200 from there goes negative; from the
    // end, 10 gives 10000 - 10 = 9990. 0xFFFFFFFF is the last position allowed, so one more, or
    // 0x100000000, fails.
    for (const Case& c : cases) {
        EXPECT_EQ(ufsSeek(file, c.offset, c.origin), c.position) << c.offset << "/" << static_cast<int>(c.origin);
    }
}

}  // namespace
