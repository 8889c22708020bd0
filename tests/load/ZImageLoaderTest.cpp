// The zImage loader: the image, the initrd and the tagged list as ranges of the
// chain, where the initrd may go, and the images it refuses.
#include <cstring>

#include "load/AtagList.h"
#include "load/KernelFormat.h"
#include "load/ZImageLoader.h"
#include "tests/load/ElfBuilder.h"
#include "tests/load/LoadTest.h"

namespace {

constexpr std::uint32_t MiB = 1024 * 1024;

// Copies the word in host byte order with no bounds check, so offset plus 4 must lie inside the
// vector.
void put32(std::vector<std::uint8_t>& bytes, std::uint32_t offset, std::uint32_t value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

/// A zImage of `length` bytes; with `inflated` set, a size table at 0x40 that gives
/// the unpacked size, the bss and a 64 KiB heap.
std::vector<std::uint8_t> zImage(std::uint32_t length, std::uint32_t inflated = 0, std::uint32_t bss = 0) {
    std::vector<std::uint8_t> bytes = patternBytes(length);
    // probeKernelFormat recognises a zImage only by this word at 0x24: FormatIsToldByTheMagic
    // moves it to 0x28 and the probe then finds no format.
    put32(bytes, 0x24, 0x016F2818);
    // 0x28 is the start and 0x2C the end of the image; the refusal text prints them as
    // "(start-end)", and an end not above the start is refused.
    put32(bytes, 0x28, 0);
    put32(bytes, 0x2C, length);
    // With 0x34 cleared, no size table is announced, and the loader has to place the initrd
    // without knowing the unpacked size.
    put32(bytes, 0x34, 0);
    if (inflated != 0) {
        // Only with this word at 0x34 does the loader read a table at the offset held in 0x38; a
        // table offset past the image is refused as damaged.
        put32(bytes, 0x34, 0x45454545);
        put32(bytes, 0x38, 0x40);
        // The entry at 0x48 is the offset of the word that holds the unpacked size, written at
        // 0x100 below; the entry at 0x4C carries `bss`, so `bss` has no effect when `inflated` is
        // 0.
        const std::uint32_t table[] = {6, 0x5A534C4B, 0x100, bss, 0x8000, 0x10000, 0};
        for (std::uint32_t i = 0; i < 7; ++i) put32(bytes, 0x40 + 4 * i, table[i]);
        put32(bytes, 0x100, inflated);
    }
    return bytes;
}

// Fields of the frame buffer, as the videolfb tag shows them: width 320, height 240, depth 16,
// line length 640, base 0x48200000; its size is 640 × 240 bytes.
LinuxBoot sa1110Boot(std::uint32_t ramSize = 32 * MiB) {
    LinuxBoot boot;
    boot.machineNumber = 22;
    boot.ram[0] = {0xC0000000, ramSize};
    boot.ramBanks = 1;
    // The limit is the end of the single bank, so an initrd may run right up to the last byte of
    // RAM.
    boot.rangeLimit = 0xC0000000 + ramSize;
    std::strcpy(boot.commandLine, "console=ttySA0 rdinit=/init");
    boot.framebuffer = {320, 240, 16, 640, 0x48200000};
    return boot;
}

LinuxBoot pxa2x0Boot() {
    LinuxBoot boot;
    boot.machineNumber = 406;
    boot.ram[0] = {0xA0000000, 64 * MiB};
    boot.ram[1] = {0xA4000000, 64 * MiB};
    boot.ramBanks = 2;
    // Only the first 16 MiB of the first bank lie below the limit, though the two banks hold 128
    // MiB.
    boot.rangeLimit = 0xA1000000;
    // The line length is 0 and there is no command line, so the loader must derive the one and
    // leave out the tag for the other.
    boot.framebuffer = {240, 320, 4, 0, 0};
    return boot;
}

std::vector<std::uint32_t> wordsOf(const std::vector<std::uint8_t>& bytes) {
    // Any 1 to 3 trailing bytes are dropped; words are read in host byte order.
    std::vector<std::uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

class ZImageLoaderTest : public LoadTest {
protected:
    /// Stages `image` (and `initrd` when it is not empty) with `boot`; false when a
    /// step failed.
    bool stage(const LinuxBoot& boot, std::vector<std::uint8_t> image, std::vector<std::uint8_t> initrd = {}) {
        loader = std::make_unique<ZImageLoader>(&console, &memoryManager, boot);
        file.bytes = std::move(image);
        if (!loader->setFile(fileManager)) return false;
        // The pool must hold the loader's own need plus the initrd rounded up to whole pages,
        // because the initrd is staged in the same pool after the image.
        if (!allocateFor(loader->memorySize() + memoryManager->roundUp(static_cast<std::uint32_t>(initrd.size())))) return false;
        // Discards the output of setFile and allocation, so a caller's takeText holds only what
        // load and the later steps printed.
        takeText();
        if (!loader->load()) return false;
        if (!initrd.empty()) {
            file.bytes = std::move(initrd);
            if (!loader->loadFileSystemImage()) return false;
        }
        // loadEnd runs before succeeded is asked, and only when every earlier step returned true.
        loader->loadEnd();
        return loader->succeeded();
    }

    // Kept as a member so a test can walk the chain and read the entry registers after stage
    // returns.
    std::unique_ptr<ZImageLoader> loader;
};

TEST_F(ZImageLoaderTest, ImageInitrdAndTaggedListAreTheChain) {
    std::vector<std::uint8_t> image = zImage(0x3000);
    // 0x5001 is one byte past a page multiple, so the last byte of an initrd with an odd length
    // must still reach RAM.
    std::vector<std::uint8_t> initrd = patternBytes(0x5001, 7);
    ASSERT_TRUE(stage(sa1110Boot(), image, initrd)) << takeText();

    ChainWalk chain = walk(loader->tagChainStart());
    ASSERT_TRUE(chain.sound);
    // Beyond the reach of a decompressor whose image does not tell its unpacked size:
    // four times the image, the image itself, its heap and stack, on a 1 MiB boundary.
    EXPECT_EQ(stagedBytes(chain, 0xC0008000, 0x3000), image);
    EXPECT_EQ(stagedBytes(chain, 0xC0200000, 0x5001), initrd);
    const std::vector<std::uint32_t> tags = {
        5, 0x54410001, 1, 4096, 0,                                            // core
        4, 0x54410002, 32 * MiB, 0xC0000000,                                  // mem
        9, 0x54410009, 0x736E6F63, 0x3D656C6F, 0x53797474, 0x72203041,        // "console=ttySA0 r"
        0x696E6964, 0x692F3D74, 0x0074696E,                                   // "dinit=/init\0"
        4, 0x54420005, 0xC0200000, 0x5001,                                    // initrd2
        8, 0x54410008, 240u << 16 | 320, 640u << 16 | 16, 0x48200000, 640 * 240,
        5 | 11 << 8 | 6 << 16 | 5 << 24, 5,                                  // videolfb, 5-6-5
        0, 0,                                                                 // none
    };
    // The tags are compared as whole words, so each length word, the padding of the command line
    // and the closing pair of zeros must match exactly.
    EXPECT_EQ(wordsOf(stagedBytes(chain, 0xC0000100, 4 * static_cast<std::uint32_t>(tags.size()))), tags);
    // The tagged list is the last range of the chain.
    EXPECT_EQ(chain.ranges.back().tag.dst, 0xC0000100u);

    Loader::EntryRegisters registers{};
    ASSERT_TRUE(loader->entryRegisters(registers));
    // r1 carries the machine number and r2 the address of the tagged list; r0 must be zero.
    EXPECT_EQ(registers.r0, 0u);
    EXPECT_EQ(registers.r1, 22u);
    EXPECT_EQ(registers.r2, 0xC0000100u);
    EXPECT_EQ(loader->jumpAddress(), 0xC0008000u);
}

TEST_F(ZImageLoaderTest, WithoutInitrdOrCommandLineThoseTagsAreLeftOut) {
    ASSERT_TRUE(stage(pxa2x0Boot(), zImage(0x2000))) << takeText();
    ChainWalk chain = walk(loader->tagChainStart());
    ASSERT_TRUE(chain.sound);
    // 0x2000 bytes need three pages, because two pages carry only 2 × 4080 = 8160 bytes of
    // payload.
    ASSERT_EQ(chain.ranges.size(), 4u);  // three pages of image, the list
    // A frame buffer without a line length gets one from its width and depth; a grey
    // one has no colour fields.
    const std::vector<std::uint32_t> tags = {
        5, 0x54410001, 1, 4096, 0,
        4, 0x54410002, 64 * MiB, 0xA0000000,
        4, 0x54410002, 64 * MiB, 0xA4000000,
        8, 0x54410008, 320u << 16 | 240, 120u << 16 | 4, 0, 120 * 320, 0, 0,
        0, 0,
    };
    EXPECT_EQ(wordsOf(stagedBytes(chain, 0xA0000100, 4 * static_cast<std::uint32_t>(tags.size()))), tags);
}

TEST_F(ZImageLoaderTest, InitrdGoesBeyondTheKernelsReachAndInsideTheLimit) {
    struct Row {
        const char* name;
        LinuxBoot boot;
        std::uint32_t length, inflated, bss, initrdSize;
        std::uint32_t start;  // 0: refused
    };
    const Row rows[] = {
        {"size table read", sa1110Boot(), 0x3000, 3 * MiB, 200 * 1024, 0x1000, 0xC0500000},
        {"ends at the end of RAM", sa1110Boot(16 * MiB), 0x3000, 0, 0, 14 * MiB, 0xC0200000},
        {"one byte beyond RAM", sa1110Boot(16 * MiB), 0x3000, 0, 0, 14 * MiB + 1, 0},
        {"PXA2x0 window full of kernel", pxa2x0Boot(), 3 * MiB, 0, 0, 0x1000, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a fresh manager, so that the pool one row allocated does not remain for
        // the next.
        makeManager();
        bool staged = stage(row.boot, zImage(row.length, row.inflated, row.bss), patternBytes(row.initrdSize, 3));
        std::string text = takeText();
        EXPECT_EQ(staged, row.start != 0) << text;
        if (row.start == 0) {
            // On a refusal the text must name the initrd's size.
            EXPECT_NE(text.find("initrd of 0x"), std::string::npos) << text;
            continue;
        }
        ChainWalk chain = walk(loader->tagChainStart());
        ASSERT_TRUE(chain.sound);
        // The first 16 bytes of the initrd, made with seed 3, must lie at the expected start.
        EXPECT_EQ(stagedBytes(chain, row.start, 16), patternBytes(16, 3));
    }
}

TEST_F(ZImageLoaderTest, AnEmptyInitrdIsRefused) {
    // Staged by hand rather than through stage, which never calls loadFileSystemImage for an empty
    // initrd.
    loader = std::make_unique<ZImageLoader>(&console, &memoryManager, sa1110Boot());
    file.bytes = zImage(0x3000);
    ASSERT_TRUE(loader->setFile(fileManager));
    ASSERT_TRUE(allocateFor(loader->memorySize()));
    ASSERT_TRUE(loader->load()) << takeText();
    // Drops the output of load so that only the text of the initrd step is compared.
    takeText();
    file.bytes.clear();
    EXPECT_FALSE(loader->loadFileSystemImage());
    EXPECT_EQ(takeText(), "[file system image]\ninitrd is empty: 0 bytes.\n");
    // One failed step leaves the whole loader failed.
    EXPECT_FALSE(loader->succeeded());
}

TEST_F(ZImageLoaderTest, BrokenHeadersAreRefusedWithTheirReason) {
    struct Row {
        const char* name;
        void (*damage)(std::vector<std::uint8_t>&);
        const char* line;
    };
    const Row rows[] = {
        {"end before start", [](std::vector<std::uint8_t>& b) { put32(b, 0x28, 0x3000); },
         "not a zImage, or its length (0x00003000-0x00003000) is broken.\n"},
        {"shorter than its header", [](std::vector<std::uint8_t>& b) { put32(b, 0x2C, 0x20); },
         "not a zImage, or its length (0x00000000-0x00000020) is broken.\n"},
        {"cut inside the header", [](std::vector<std::uint8_t>& b) { b.resize(0x30); }, "zImage header read error.\n"},
        {"size table outside the image",
         [](std::vector<std::uint8_t>& b) {
             put32(b, 0x34, 0x45454545);
             put32(b, 0x38, 0x10000);
         },
         "zImage size table is damaged.\n"},
        {"unpacked size outside the image", [](std::vector<std::uint8_t>& b) { put32(b, 0x48, 0x7FFFFFF0); },
         "zImage size table is damaged.\n"},
        {"larger than the RAM", [](std::vector<std::uint8_t>& b) { put32(b, 0x2C, 0x02000000); },
         "zImage of 0x2000000 bytes does not fit between 0xc0008000 and 0xc2000000.\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row damages an image that has a valid size table, so every row's refusal comes from
        // its own damage alone.
        std::vector<std::uint8_t> bytes = zImage(0x3000, 0x200000);
        row.damage(bytes);
        // A fresh loader for each row, and the text cleared, so each row's message stands alone.
        ZImageLoader zloader(&console, &memoryManager, sa1110Boot());
        file.bytes = bytes;
        takeText();
        EXPECT_FALSE(zloader.setFile(fileManager));
        EXPECT_EQ(takeText(), row.line);
    }
}

TEST_F(ZImageLoaderTest, FormatIsToldByTheMagic) {
    std::vector<std::uint8_t> elf = patternBytes(64);
    std::memcpy(elf.data(), "\x7F" "ELF", 4);
    std::vector<std::uint8_t> moved = zImage(64);
    put32(moved, 0x24, 0);
    put32(moved, 0x28, 0x016F2818);
    std::vector<std::uint8_t> cut = zImage(64);
    // The magic at 0x24 is left intact, yet 48 bytes are too few for the probe to name the format.
    cut.resize(48);
    const std::pair<std::vector<std::uint8_t>, std::string> rows[] = {
        {elf, "ELF"}, {zImage(64), "zImage"}, {moved, "none"}, {cut, "none"}};
    for (const auto& [bytes, name] : rows) {
        file.bytes = bytes;
        const KernelFormat* format = probeKernelFormat(file, kernelFormats());
        EXPECT_EQ(format != nullptr ? format->name : "none", name);
    }
}

}  // namespace
