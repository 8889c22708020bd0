// Runs of blocks that follow each other on the disk are read with one request each,
// in large reads and in small ones alike; holes, short last blocks, indirect blocks,
// the file system's bounds and disk errors behave as they do block by block.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <map>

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

std::string blockOf(char tag) { return patternBytes(blockSize, static_cast<std::uint32_t>(tag)); }

/// "/runs" (inode 3), sixteen blocks: 0-3 together on the disk, a hole at 4, 5-6
/// together, 7 alone, and 8-15 together across the start of the single-indirect range.
/// "/tail" (inode 4): three blocks together and a last one of two fragments.
class UfsRun : public SandboxTest {
protected:
    UfsRun() : builder({.addressesPerBlock = 64}) {
        // The directory first, so that a file system cut short after it still opens.
        builder.addDirectory(2, 2, {{"runs", 3}, {"tail", 4}, {"sparse", 5}});
        std::array<std::uint32_t, 12> direct{};
        std::map<std::uint32_t, std::uint32_t> indirect;
        for (std::uint32_t b = 0; b < 16; ++b) {
            content += b == 4 ? std::string(blockSize, '\0') : blockOf(static_cast<char>('a' + b));
            if (b == 4) continue;
            if (b == 7 || b == 8) builder.addBlock(blockOf('x'));  // keeps 7 apart from 6 and 8
            std::uint32_t address = builder.addBlock(blockOf(static_cast<char>('a' + b)));
            if (b < 12) direct[b] = address;
            if (b >= 12) indirect[b - 12] = address;
            addresses[b] = address;
        }
        std::uint32_t single = builder.addIndirect(indirect);
        builder.setInode(3, fileMode, content.size(), direct, {single});

        tail = blockOf('t') + blockOf('u') + blockOf('v') + patternBytes(1000, 'w');
        std::array<std::uint32_t, 12> tailBlocks{};
        for (std::uint32_t b = 0; b < 4; ++b) tailBlocks[b] = builder.addBlock(std::string_view(tail).substr(b * blockSize, blockSize), b == 3);
        builder.setInode(4, fileMode, tail.size(), tailBlocks);

        // "/sparse" (inode 5): holes only, through the direct blocks, a missing
        // single-indirect block, and a double-indirect block whose three children are
        // missing too.
        std::uint32_t doubleIndirect = builder.addIndirect({});
        builder.setInode(5, fileMode, std::uint64_t{sparseBlocks} * blockSize, {}, {0, doubleIndirect});
    }

    static constexpr std::uint32_t sparseBlocks = 12 + 64 + 3 * 64;

    void attach() { disk = &sandbox::attachDisk(1, builder.image()); }

    /// Reads `count` bytes of `path` from `position` in reads of `piece` bytes; the bytes
    /// delivered, the requests the disk answered and the reader's result.
    struct Outcome {
        std::string bytes;
        std::uint32_t requests;
        IoResult result;
    };
    Outcome readFile(const char* path, std::uint32_t position, std::uint32_t count, std::uint32_t piece) {
        Outcome outcome{{}, 0, io::ok};
        outcome.result = winblkOpen(file, "DSK", 1, 0);
        if (outcome.result == io::ok) outcome.result = ufsOpen(file, path);
        if (outcome.result != io::ok) return outcome;
        std::uint32_t before = disk->readRequests;
        EXPECT_EQ(ufsSeek(file, position, SeekOrigin::start), position);
        std::string buffer(piece, '\0');
        for (std::uint32_t done = 0; done < count && outcome.result == io::ok;) {
            std::uint32_t remaining = 0;
            outcome.result = ufsRead(file, buffer.data(), std::min(piece, count - done), &remaining);
            std::uint32_t got = std::min(piece, count - done) - remaining;
            outcome.bytes.append(buffer.data(), got);
            done += got;
            if (got == 0) break;
        }
        outcome.requests = disk->readRequests - before;
        return outcome;
    }

    UfsBuilder builder;
    std::string content;
    std::string tail;
    std::array<std::uint32_t, 16> addresses{};
    sandbox::DiskSettings* disk = nullptr;
    OpenFile file;
};

TEST_F(UfsRun, OneRequestPerRunOfBlocks) {
    attach();
    struct Case {
        const char* path;
        std::uint32_t position;
        std::uint32_t count;
        std::uint32_t piece;
        std::uint32_t requests;
    } cases[] = {
        // 0-3, 5-6, 7, the indirect block, 8-15; the hole costs nothing.
        {"/runs", 0, 16 * blockSize, 16 * blockSize, 5},
        // Small reads read ahead by runs, and so cost the same.
        {"/runs", 0, 16 * blockSize, 512, 5},
        {"/runs", 0, 16 * blockSize, 4000, 5},
        // Reads of one block at a time read one block a request, as ever.
        {"/runs", 0, 4 * blockSize, blockSize, 4},
        // From inside a block: that block alone, then the run of the rest.
        {"/runs", 100, 4 * blockSize - 100, 4 * blockSize, 2},
        // Holes are zeros and cost nothing: block 4 only.
        {"/runs", 4 * blockSize, blockSize, 512, 0},
        // Three whole blocks together, then the short last block as whole fragments.
        {"/tail", 0, 4 * blockSize, 4 * blockSize, 2},
        {"/tail", 0, 4 * blockSize, 1024, 2},
    };
    for (const Case& c : cases) {
        Outcome outcome = readFile(c.path, c.position, c.count, c.piece);
        const std::string& whole = std::string(c.path) == "/runs" ? content : tail;
        EXPECT_EQ(outcome.result, io::ok) << c.path << " at " << c.position << " by " << c.piece;
        EXPECT_TRUE(sameBytes(outcome.bytes, whole.substr(c.position, c.count))) << c.path << " at " << c.position << " by " << c.piece;
        EXPECT_EQ(outcome.requests, c.requests) << c.path << " at " << c.position << " by " << c.piece;
        ufsClose(file);
    }
}

TEST_F(UfsRun, AHoleAboveTheLastIndirectBlockIsReadOncePerIndirectBlock) {
    attach();
    // One read of the double-indirect block for each child it lacks, not one a block.
    Outcome outcome = readFile("/sparse", 0, sparseBlocks * blockSize, blockSize);
    EXPECT_EQ(outcome.result, io::ok);
    EXPECT_EQ(outcome.bytes, std::string(sparseBlocks * blockSize, '\0'));
    EXPECT_EQ(outcome.requests, 3u);
    ufsClose(file);
}

TEST_F(UfsRun, TheFileSystemsEndStopsARun) {
    // The file system ends before block 2 of /runs: blocks 0 and 1 still read, and
    // block 2 is refused with its own reason, as it would be alone.
    builder.put32(UfsBuilder::superblockOffset + 36, addresses[2]);
    attach();
    for (std::uint32_t piece : {16 * blockSize, 512u}) {
        Outcome outcome = readFile("/runs", 0, 4 * blockSize, piece);
        EXPECT_EQ(outcome.result, io::invalid) << piece;
        EXPECT_TRUE(sameBytes(outcome.bytes, content.substr(0, 2 * blockSize))) << piece;
        EXPECT_THAT(utf8(outcome.result.reason()), HasSubstr("fragment " + std::to_string(addresses[2]) + " is beyond")) << piece;
        ufsClose(file);
    }
}

TEST_F(UfsRun, ADiskErrorInARunIsMetAtItsBlock) {
    attach();
    disk->readStatus[addresses[2]] = 30;  // fragments are sectors here
    for (std::uint32_t piece : {16 * blockSize, 512u}) {
        Outcome outcome = readFile("/runs", 0, 4 * blockSize, piece);
        EXPECT_EQ(outcome.result, io::ioError) << piece;
        EXPECT_TRUE(sameBytes(outcome.bytes, content.substr(0, 2 * blockSize))) << piece;
        EXPECT_EQ(utf8(outcome.result.reason()), "can't read sector 0x" + [&] {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%x", addresses[2]);
            return std::string(hex);
        }() + " of the disk: status 30.\n") << piece;
        ufsClose(file);
    }
}

}  // namespace
