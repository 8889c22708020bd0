// A directory of two blocks in a makefs image, damaged in one entry of its first block:
// the damage costs the rest of its 512-byte directory block, not the directory. Lookups through the UFS
// source still find the names of the other block. (`tembrel ls` of such a directory:
// tests/cli/ls_damaged_directory_test.sh.)
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "console/Console.h"
#include "file/UfsFileManager.h"
#include "sandbox/devices/BlockDevice.h"
#include "tests/file/DiskImages.h"
#include "tests/support/SandboxTest.h"

using ::testing::HasSubstr;

namespace {

constexpr int fileCount = 300;

std::string nameOf(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "file-%03d", i);
    return name;
}

/// A makefs image whose /d holds fileCount files, each holding its own name: more
/// entries than one 4 KiB block has room for.
const std::string& imageBytes() {
    static const std::string bytes = [] {
        TempFolder folder;
        for (int i = 0; i < fileCount; ++i) writeFile(folder.path() / "tree" / "d" / nameOf(i), nameOf(i));
        makeUfs(folder.path() / "tree", folder.path() / "fs.img");
        return readFile(folder.path() / "fs.img");
    }();
    return bytes;
}

/// The entries of the files, by where they start in the image: the type and
/// name-length bytes of a regular file's entry (8 bytes of name) come just before its
/// name, which the file's contents lack.
std::map<std::size_t, std::string> entriesOf(const std::string& image) {
    std::map<std::size_t, std::string> entries;
    for (int i = 0; i < fileCount; ++i) {
        std::size_t at = image.find(std::string("\x08\x08", 2) + nameOf(i));
        if (at == std::string::npos) throw std::runtime_error("no entry for " + nameOf(i));
        entries[at - 6] = nameOf(i);
    }
    return entries;
}

std::uint16_t get16(const std::string& image, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(image[at]) | static_cast<std::uint8_t>(image[at + 1]) << 8);
}

void put16(std::string& image, std::size_t at, std::uint16_t value) {
    image[at] = static_cast<char>(value);
    image[at + 1] = static_cast<char>(value >> 8);
}

/// The 4 KiB block of the image that starts the directory: its ".." entry (a
/// directory, 2 bytes of name) is followed by a file's entry, not the root's by "d".
std::size_t firstBlockOf(const std::string& image) {
    const std::string parent("\x04\x02..", 4);
    for (std::size_t at = image.find(parent); at != std::string::npos; at = image.find(parent, at + 1)) {
        std::size_t entry = at - 6;
        std::size_t next = entry + get16(image, entry + 4);
        if (image.compare(next + 6, 2, "\x08\x08") == 0) return entry / 4096;
    }
    throw std::runtime_error("no first block");
}

/// One way to damage an entry, at the entry's start.
struct Damage {
    const char* name;
    void (*apply)(std::string& image, std::size_t entry);
    friend void PrintTo(const Damage& d, std::ostream* out) { *out << d.name; }
};

class UfsDamagedDirectory : public SandboxTest, public ::testing::WithParamInterface<Damage> {
protected:
    UfsDamagedDirectory() {
        attachWindow();
        console = Console::instance();
        std::string image = imageBytes();
        // The directory's first block, which starts with "." and "..", so that the
        // names of the other block come after the damage. makefs keeps no order of
        // names: take them as that block holds them.
        std::map<std::size_t, std::string> entries = entriesOf(image);
        std::size_t damagedBlock = firstBlockOf(image);
        std::vector<std::pair<std::size_t, std::string>> inBlock;
        for (const auto& entry : entries) {
            if (entry.first / 4096 == damagedBlock) inBlock.push_back(entry);
            else elsewhere = entry.second;
        }
        before = inBlock.at(19).second;
        after = inBlock.at(21).second;
        for (const auto& [at, name] : inBlock) {
            if (at % 4096 >= 512) {
                nextDirectoryBlock = name;
                break;
            }
        }
        GetParam().apply(image, inBlock.at(20).first);
        sandbox::attachDisk(1, std::vector<std::uint8_t>(image.begin(), image.end()));
    }

    /// The contents of /d/`name` through the UFS source, or "failed: " and what the
    /// Console said.
    std::string read(const std::string& name) {
        UfsFileManager manager{&console};
        consolePage.text.clear();
        std::string path = "/d/" + name;
        if (!manager.setRoot(u"1:/") || !manager.open(std::u16string(path.begin(), path.end()).c_str(), 3)) {
            return "failed: " + utf8(consolePage.text);
        }
        std::string bytes(64, '\0');
        bytes.resize(static_cast<std::size_t>(std::max(manager.read(bytes.data(), 64, 0), 0)));
        return bytes;
    }

    Console* console = nullptr;
    /// Names of the damaged block before and after the damaged entry, and one of
    /// another block.
    std::string before;
    std::string after;
    std::string elsewhere;
    /// The first name of the next 512-byte directory block, in the same 4 KiB block.
    std::string nextDirectoryBlock;
};

TEST_P(UfsDamagedDirectory, CostsOnlyTheRestOfItsDirectoryBlock) {
    ASSERT_FALSE(elsewhere.empty()) << "the directory must have a second block";
    ASSERT_FALSE(nextDirectoryBlock.empty());
    EXPECT_EQ(read(before), before);
    EXPECT_EQ(read(elsewhere), elsewhere);
    EXPECT_EQ(read(nextDirectoryBlock), nextDirectoryBlock);
    std::string lost = read(after);
    EXPECT_THAT(lost, HasSubstr("failed.\n"));
    EXPECT_THAT(lost, HasSubstr("ufs: corrupt directory entry in the block at 0\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, UfsDamagedDirectory,
    ::testing::Values(
        Damage{"RecordLengthZero", [](std::string& image, std::size_t at) { put16(image, at + 4, 0); }},
        Damage{"RecordPastTheBlock", [](std::string& image, std::size_t at) { put16(image, at + 4, 0x2000); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
