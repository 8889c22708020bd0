// The UFS source over a card made with makefs, sfdisk and fdisk: every byte it reads is
// compared with the host file it came from.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <regex>

#include "console/Console.h"
#include "file/GzipFileManager.h"
#include "tests/file/IoResultPrinting.h"
#include "file/UfsFile.h"
#include "file/UfsFileManager.h"
#include "file/Winblk.h"
#include "sandbox/devices/BlockDevice.h"
#include "tests/file/SameBytes.h"
#include "tests/file/UfsCard.h"
#include "tests/support/SandboxTest.h"

using ::testing::HasSubstr;

namespace {

// Each byte becomes one char16_t, which matches the text only for ASCII; every path these tests
// pass is ASCII.
std::u16string wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Each test gets the shared makefs card as disk unit 1 and a manager with no root yet. Tests call
// mounted() or setRoot themselves, so those that check a missing root or a second unit start from
// nothing.
class UfsSource : public SandboxTest {
protected:
    // disk points at the settings the sandbox keeps for unit 1; tests count its readRequests and
    // plant failures in its readStatus through it.
    UfsSource() : card(UfsCard::get()), disk(&sandbox::attachDisk(1, card.image)) {}

    /// The window console, recording into the Console page from the start.
    Console* windowConsole() {
        attachWindow();
        return Console::instance();
    }

    /// `manager` with the root of unit 1 set.
    UfsFileManager& mounted() {
        // EXPECT rather than ASSERT, since a function that returns a reference cannot use ASSERT;
        // a failed root is still recorded and the test goes on.
        EXPECT_TRUE(manager.setRoot(u"/"));
        return manager;
    }

    // Reads up to `length` bytes at `offset`; the loops below pass -1 to go on from where the last
    // read ended. A zero or negative count from the manager becomes an empty string, which is what
    // ends those loops.
    std::string read(std::uint32_t length, std::int32_t offset) {
        std::string buffer(length, '\0');
        std::int32_t got = manager.read(buffer.data(), length, offset);
        buffer.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return buffer;
    }

    const std::string& host(const std::string& path) const { return card.files.at(path); }

    std::string log() const { return utf8(machine.traces.debugLog); }

    const UfsCard& card;
    sandbox::DiskSettings* disk;
    // Declared before manager so that it is set, and the window attached, before manager takes its
    // address: members are built in declaration order.
    Console* console = windowConsole();
    UfsFileManager manager{&console};
};

TEST_F(UfsSource, EveryFileReadsAsOnTheHost) {
    mounted();
    for (const auto& [path, bytes] : card.files) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(manager.open(wide(path).c_str(), 3));
        EXPECT_EQ(manager.size(), bytes.size());
        // Asking for 100 bytes more than the file holds checks that the read stops at the end
        // instead of padding.
        EXPECT_TRUE(sameBytes(read(static_cast<std::uint32_t>(bytes.size()) + 100, 0), bytes));
        std::string pieces;
        EXPECT_TRUE(manager.seek(0));
        // The same file again in 1000-byte pieces from position 0, so pieces that cross block
        // boundaries must join up exactly.
        for (std::string piece; !(piece = read(1000, -1)).empty();) pieces += piece;
        EXPECT_TRUE(sameBytes(pieces, bytes));
        EXPECT_EQ(manager.close(), 0);
    }
}

TEST_F(UfsSource, ReadsAtAnyOffset) {
    mounted();
    // A fixed seed keeps the 40 offsets and lengths the same on each run; the product wraps modulo
    // 2^32.
    std::uint32_t state = 12345;
    for (const char* path : {"/big", "/sparse"}) {
        ASSERT_TRUE(manager.open(wide(path).c_str(), 3));
        const std::string& bytes = host(path);
        for (int i = 0; i < 40; ++i) {
            state = state * 1103515245 + 12345;
            std::uint32_t offset = state % static_cast<std::uint32_t>(bytes.size());
            std::uint32_t length = (state >> 8) % 20000;
            EXPECT_TRUE(sameBytes(read(length, static_cast<std::int32_t>(offset)), bytes.substr(offset, length)))
                << path << " at " << offset;
        }
        manager.close();
    }
}

TEST_F(UfsSource, ReadsAtAndPastTheEnd) {
    mounted();
    ASSERT_TRUE(manager.open(u"/tail/1000", 3));
    // At offset 1000, the size, nothing is left; at 990 the last 10 bytes come back; -1 then
    // continues from the end and gets nothing.
    EXPECT_EQ(read(100, 1000), "");
    EXPECT_EQ(read(100, 990), host("/tail/1000").substr(990));
    EXPECT_EQ(read(100, -1), "");
}

TEST_F(UfsSource, ShortLastBlockIsReadAsWholeFragments) {
    mounted();
    ASSERT_TRUE(manager.open(u"/tail/1000", 3));
    machine.traces.debugLog.clear();
    EXPECT_EQ(read(1000, 0), host("/tail/1000"));
    // The whole log must be a single raw read with a count of 2 that returned 0; any second
    // request breaks the match.
    EXPECT_TRUE(std::regex_match(log(), std::regex("rawread\\(0x[0-9a-f]+, 2\\)=0\n"))) << log();
}

TEST_F(UfsSource, SequentialReadsCostAboutOneRequestPerBlock) {
    mounted();
    ASSERT_TRUE(manager.open(u"/big", 3));
    // Whole blocks only. The allowance of blocks/32 extra requests, 62 for 2000 blocks, leaves
    // room for indirect blocks, while eight 512-byte reads per block must still cost about one
    // request.
    std::uint32_t blocks = manager.size() / 4096;
    std::uint32_t before = disk->readRequests;
    while (!read(512, -1).empty()) {
    }
    EXPECT_LE(disk->readRequests - before, blocks + blocks / 32);
}

TEST_F(UfsSource, SequentialReadsReadEachIndirectBlockOnce) {
    mounted();
    ASSERT_TRUE(manager.open(u"/big", 3));
    std::uint32_t blocks = (manager.size() + 4095) / 4096;
    ASSERT_GT(blocks, 12u + 1024u) << "the file must reach the double-indirect block";
    // A request for each block read one at a time, and one for each indirect block on
    // the way: the single-indirect block, then the double-indirect block again with
    // each of its children.
    std::uint32_t children = (blocks - 12 - 1024 + 1023) / 1024;
    std::uint32_t before = disk->readRequests;
    while (!read(4096, -1).empty()) {
    }
    // For example, with 2100 blocks, 2100 - 1036 = 1064 blocks lie past the single-indirect range
    // and need 2 children, so 2100 + 1 + 4 = 2105 requests.
    EXPECT_EQ(disk->readRequests - before, blocks + 1 + 2 * children);
}

class UfsReadError : public UfsSource {
protected:
    /// Makes the disk fail the sector that holds block 1100 of /big.
    void SetUp() override {
        // Finds block 1100 by its contents in the raw card, so this relies on that 4096-byte run
        // first appearing where the file holds it.
        std::size_t at = card.bytes.find(host("/big").substr(1100 * 4096, 4096));
        ASSERT_NE(at, std::string::npos);
        // Byte offset to 512-byte sector; the sandbox fails reads of that sector with status 30.
        badSector = static_cast<std::uint32_t>(at / 512);
        disk->readStatus[badSector] = 30;
    }

    std::string reason() const {
        char text[80];
        std::snprintf(text, sizeof text, "can't read sector 0x%x of the disk: status 30.\n", badSector);
        return text;
    }

    std::uint32_t badSector = 0;
};

// The count is shortened, and the file has failed: a caller that stops at a short
// count can still tell the error from the end of the file.
TEST_F(UfsReadError, ShortensTheCountAndFailsTheFile) {
    mounted();
    const std::string& bytes = host("/big");
    ASSERT_TRUE(manager.open(u"/big", 3));
    EXPECT_FALSE(manager.failed());
    // Everything before the bad block arrives: 1100 * 4096 = 4505600 bytes, the position the
    // Console message names.
    EXPECT_TRUE(sameBytes(read(static_cast<std::uint32_t>(bytes.size()), 0), bytes.substr(0, 1100 * 4096)));
    EXPECT_TRUE(manager.failed());
    EXPECT_THAT(utf8(consolePage.text), HasSubstr("can't read \"/big\" at 4505600.\n" + reason()));
    ASSERT_TRUE(manager.open(u"/big", 3));
    EXPECT_FALSE(manager.failed()) << "open starts afresh";
}

// Through the gzip reader that a boot holds, the read that meets the error fails.
TEST_F(UfsReadError, FailsTheGzipReadersRead) {
    GzipFileManager reader(&console, std::make_unique<UfsFileManager>(&console));
    ASSERT_TRUE(reader.setRoot(u"/"));
    ASSERT_TRUE(reader.open(u"/big", 3));
    std::string delivered;
    std::int32_t count = 0;
    char buffer[65536];
    while ((count = reader.read(buffer, sizeof buffer, -1)) > 0) delivered.append(buffer, static_cast<std::size_t>(count));
    // The final count is -1, not 0, so the loop ended on the error rather than at the end of the
    // file.
    EXPECT_EQ(count, -1);
    EXPECT_TRUE(reader.failed());
    EXPECT_LT(delivered.size(), 1100u * 4096);
    EXPECT_TRUE(sameBytes(delivered, host("/big").substr(0, delivered.size())));
    std::string text = utf8(consolePage.text);
    // The first and last occurrences of the reason coincide, so it was written no more than once.
    EXPECT_EQ(text.find(reason()), text.rfind(reason())) << "told once: " << text;
}

// file is left null where result is not io::ok, since the test returns before using it.
struct PathCase {
    const char* path;
    io::Code result;
    const char* file;  // the host file it names
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.path; }

class UfsPaths : public UfsSource, public ::testing::WithParamInterface<PathCase> {};

TEST_P(UfsPaths, ResolveAsOnTheHost) {
    OpenFile file;
    // Goes below the manager: the block device for unit 1 is opened with winblkOpen, then ufsOpen
    // resolves the path on it.
    ASSERT_EQ(winblkOpen(file, "DSK", 1, 0), io::ok);
    EXPECT_EQ(ufsOpen(file, GetParam().path), GetParam().result);
    if (GetParam().result != io::ok) return;
    const std::string& bytes = host(GetParam().file);
    std::string buffer(bytes.size(), '\0');
    std::uint32_t remaining = 0;
    EXPECT_EQ(ufsRead(file, buffer.data(), static_cast<std::uint32_t>(buffer.size()), &remaining), io::ok);
    // Nothing is left unread, so the whole host file came through in one call.
    EXPECT_EQ(remaining, 0u);
    EXPECT_TRUE(sameBytes(buffer, bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Card, UfsPaths,
    ::testing::Values(PathCase{"/boot/korvel.gz", io::ok, "/boot/korvel.gz"},
                      PathCase{"boot/korvel.gz", io::ok, "/boot/korvel.gz"},
                      PathCase{"//boot//korvel.gz/", io::ok, "/boot/korvel.gz"},
                      PathCase{"/many/../boot/./korvel.gz", io::ok, "/boot/korvel.gz"},
                      PathCase{"/many/entry-399", io::ok, "/many/entry-399"},
                      PathCase{"/boot/korvel.gz/more", io::notDirectory, nullptr},
                      PathCase{"/boot/missing", io::noSuchFile, nullptr},
                      PathCase{"/boot/current", io::ok, "/boot/korvel.gz"},
                      PathCase{"/kernel-abs", io::ok, "/boot/korvel.gz"},
                      PathCase{"/long-link", io::ok, "/boot/korvel.gz"},
                      PathCase{"/dirlink/korvel.gz", io::ok, "/boot/korvel.gz"},
                      PathCase{"/dirlink/current", io::ok, "/boot/korvel.gz"},
                      PathCase{"/boot/current/more", io::notDirectory, nullptr},
                      PathCase{"/chain/c00", io::ok, "/big"},
                      PathCase{"/chain/extra", io::noSuchFile, nullptr}),
    [](const auto& info) {
        // Test names allow only letters, digits and underscores; the index in front keeps two
        // paths apart even when their replaced characters make them spell the same.
        std::string name = std::to_string(info.index);
        for (const char* c = info.param.path; *c != 0; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_F(UfsSource, TheRootNamesTheDiskUnit) {
    // Unit 2 is attached so that "2:/" opens. In the table, "0:", "12:" and a bare "7" all fall
    // back to DSK1, while "9:" names DSK9, which has no disk and so fails with a "can't open"
    // note.
    sandbox::attachDisk(2, card.image);
    struct Case {
        const char16_t* root;
        const char* device;
        bool opens;
    } cases[] = {{u"2:/", "DSK2:", true}, {u"/", "DSK1:", true},   {u"0:/", "DSK1:", true},
                 {u"9:", "DSK9:", false}, {u"12:/", "DSK1:", true}, {u"7", "DSK1:", true}};
    for (const Case& c : cases) {
        machine.traces.debugLog.clear();
        EXPECT_EQ(manager.setRoot(c.root), c.opens) << utf8(c.root);
        EXPECT_THAT(log(), HasSubstr(std::string("block device name is '") + c.device + "'")) << utf8(c.root);
        if (!c.opens) {
            EXPECT_THAT(log(), HasSubstr(std::string("can't open ") + c.device + ".\n"));
        }
    }
}

TEST_F(UfsSource, OpenReportsOnTheConsole) {
    // An empty root fails, so the next open fails for want of a disk; the transcript below records
    // both, in order, before the later opens.
    EXPECT_FALSE(manager.setRoot(u""));
    EXPECT_FALSE(manager.open(u"/tail/1000", 3));  // no disk yet
    mounted();
    EXPECT_TRUE(manager.open(u"/tail/1000", 3));
    EXPECT_FALSE(manager.open(u"/nothing", 3));
    EXPECT_EQ(utf8(consolePage.text),
              "FileManager: UFS\n"
              "can't convert to ASCII.\n"
              "open file \"/tail/1000\" failed.\n"
              "ufs: no disk is open\n"
              "open file \"/tail/1000\" (1000 byte).\n"
              "open file \"/nothing\" failed.\n"
              "ufs: no such file or directory\n");
}

TEST_F(UfsSource, NothingOpenIsHarmless) {
    mounted();
    // With nothing open the size is all ones, a read gives nothing, and close and write return 0
    // each time.
    EXPECT_EQ(manager.size(), 0xFFFFFFFFu);
    EXPECT_EQ(read(10, 0), "");
    EXPECT_EQ(manager.close(), 0);
    EXPECT_EQ(manager.close(), 0);
    EXPECT_EQ(manager.write("x", 1, 0), 0);
}

TEST_F(UfsSource, KernelAndMinirootFromUnit2InTheBootOrder) {
    sandbox::attachDisk(2, card.image);
    // Relative names resolve under the root 2:/; realSize is checked against the host size of the
    // miniroot.
    ASSERT_TRUE(manager.setRoot(u"2:/"));
    ASSERT_TRUE(manager.open(u"miniroot.fs.gz", 3));
    EXPECT_EQ(manager.realSize(), host("/miniroot.fs.gz").size());
    manager.close();
    ASSERT_TRUE(manager.open(u"korvel.gz", 3));
    const std::string& kernel = host("/korvel.gz");
    EXPECT_EQ(read(10, 0), kernel.substr(0, 10));
    std::string all;
    // The kernel in 4096-byte slices at explicit offsets; afterwards the miniroot is reopened and
    // read whole.
    for (std::uint32_t at = 0; at < kernel.size(); at += 4096) all += read(4096, static_cast<std::int32_t>(at));
    EXPECT_TRUE(sameBytes(all, kernel));
    manager.close();
    ASSERT_TRUE(manager.open(u"miniroot.fs.gz", 3));
    EXPECT_TRUE(sameBytes(read(manager.size(), 0), host("/miniroot.fs.gz")));
    manager.close();
}

}  // namespace
