// Content kept decoded: a loader's reads over gzip kernels of several layouts give the
// same bytes and the same failures as a reader that decodes every read; they inflate
// the content once where memory allows, and at most twice when the kept pieces give
// way at any step, as they do to a page pool that does not fit beside them.
#include <functional>
#include <string>
#include <vector>

#include "file/GzipKeptPieces.h"
#include "memory/SpareHeap.h"
#include "tests/file/FileFixture.h"
#include "tests/support/SandboxTest.h"

namespace {

struct Read {
    std::uint32_t offset;
    std::uint32_t length;
};

/// The reads a loader makes of content of `size` bytes, in its order.
using ReadPattern = std::function<std::vector<Read>(std::uint32_t size)>;

constexpr std::uint32_t page = 4096;
constexpr std::uint32_t sectionTable = 1200;
constexpr std::uint32_t spacing = 65536;

/// `from` to `to` in reads of a page.
void pages(std::vector<Read>& reads, std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t at = from; at < to; at += page) reads.push_back({at, std::min(page, to - at)});
}

/// An ELF kernel as a linker lays it out: the headers, the segments from 4 KiB on, the
/// symbol tables, the section names and the section headers at the end.
std::vector<Read> tablesLast(std::uint32_t size, bool segmentsReversed) {
    std::uint32_t sections = size - sectionTable;
    std::uint32_t names = sections - 300;
    std::uint32_t symbols = size * 3 / 4;
    std::uint32_t split = size / 3;
    std::vector<Read> reads{{0, 52}, {sections, sectionTable}, {52, 96}, {names, 300}};
    if (segmentsReversed) {
        pages(reads, split, symbols);
        pages(reads, page, split);
    } else {
        pages(reads, page, symbols);
    }
    for (std::uint32_t at = symbols; at < names; at += 65536) reads.push_back({at, std::min(65536u, names - at)});
    return reads;
}

/// The section headers and names right behind the program headers.
std::vector<Read> tablesFirst(std::uint32_t size) {
    std::vector<Read> reads{{0, 52}, {200, sectionTable}, {52, 96}, {200 + sectionTable, 300}};
    pages(reads, page, size);
    return reads;
}

struct Layout {
    const char* name;
    /// Makes the card's "f" from "big", the content.
    const char* pack;
    ReadPattern reads;
    /// A byte of the packed file spoiled in its middle.
    bool damaged = false;
};

void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

const Layout layouts[] = {
    {"TablesLast", "gzip -6 -n -c big > f", [](std::uint32_t size) { return tablesLast(size, false); }},
    {"TablesFirst", "gzip -6 -n -c big > f", tablesFirst},
    {"SegmentsOutOfOrder", "gzip -6 -n -c big > f", [](std::uint32_t size) { return tablesLast(size, true); }},
    {"TwoMembers", "head -c 300000 big | gzip -c > f; tail -c +300001 big | gzip -1 -c >> f",
     [](std::uint32_t size) { return tablesLast(size, false); }},
    {"DamagedInTheMiddle", "gzip -6 -n -c big > f", [](std::uint32_t size) { return tablesLast(size, false); }, true},
};

/// What happens to the heap before a step of the reads.
enum class Pressure {
    none,
    /// Every kept piece gives way, as to a page pool that takes them all.
    piecesGiveWay,
    /// No heap can be had any more.
    heapRunsOut,
};

class GzipKeptContentTest : public FileFixture, public ::testing::WithParamInterface<Layout> {
protected:
    void SetUp() override {
        ASSERT_EQ(shell("for i in 1 2 3 4 5; do cat content; done > big").exitCode, 0);
        ASSERT_EQ(shell(GetParam().pack).exitCode, 0);
        if (GetParam().damaged) {
            std::string packed = cardFile("f");
            packed[packed.size() / 2] ^= 0x20;
            writeCardFile("f", packed);
        }
        content = cardFile("big");
        reads = GetParam().reads(static_cast<std::uint32_t>(content.size()));
    }

    std::unique_ptr<GzipFileManager> open(GzipFileManager::Keeping keeping) {
        auto file = std::make_unique<GzipFileManager>(&console, 0);
        file->setRestartLimits({spacing, 32});
        file->setKeeping(keeping);
        if (!file->setRoot(u"\\Storage Card\\") || !file->open(u"f", 3)) return nullptr;
        return file;
    }

    /// Makes the loader's reads through a reader keeping content and one keeping
    /// nothing, `pressure` coming before read `step`; both must answer alike. Stops
    /// after the first failed read, as the loader does, else checks to the end. The
    /// bytes the keeping reader inflated.
    std::uint64_t readBoth(Pressure pressure, std::size_t step) {
        std::unique_ptr<GzipFileManager> keeping = open(GzipFileManager::keepingDefault);
        std::unique_ptr<GzipFileManager> decoding = open(GzipFileManager::keepingNothing);
        if (keeping == nullptr || decoding == nullptr) {
            ADD_FAILURE() << "can't open f";
            return 0;
        }
        bool whole = true;
        for (std::size_t i = 0; i < reads.size() && whole; ++i) {
            if (i == step && pressure == Pressure::piecesGiveWay) {
                while (keeping->keptBytes() != 0) EXPECT_TRUE(SpareHeap::giveWay());
            }
            if (i == step && pressure == Pressure::heapRunsOut) machine.faults.heapExhausted = true;
            const Read& r = reads[i];
            std::string a(r.length, '\0');
            std::string b(r.length, '\0');
            std::int32_t gotA = keeping->read(a.data(), r.length, static_cast<std::int32_t>(r.offset));
            std::int32_t gotB = decoding->read(b.data(), r.length, static_cast<std::int32_t>(r.offset));
            EXPECT_EQ(gotA, gotB) << "read " << i << " at " << r.offset;
            if (gotB == static_cast<std::int32_t>(r.length)) {
                EXPECT_EQ(a, b) << "read " << i << " at " << r.offset;
                if (!GetParam().damaged) {
                    EXPECT_EQ(b, content.substr(r.offset, r.length)) << "read " << i;
                }
            }
            whole = gotA == static_cast<std::int32_t>(r.length) && gotB == static_cast<std::int32_t>(r.length);
        }
        if (whole) {
            EXPECT_EQ(keeping->checkToEnd(), decoding->checkToEnd());
        }
        machine.faults.heapExhausted = false;
        return keeping->decodedBytes();
    }

    /// Each of the header and table reads, then a few among the pages.
    std::vector<std::size_t> steps() const {
        std::vector<std::size_t> chosen{0, 1, 2, 3, 4};
        for (std::size_t step = 5; step <= reads.size(); step += reads.size() / 6) chosen.push_back(step);
        return chosen;
    }

    std::string content;
    std::vector<Read> reads;
};

// Damage in the middle is met where it always was: by the read of the section headers
// at the end, before anything is staged.
TEST_P(GzipKeptContentTest, WithRoomTheContentIsInflatedOnce) {
    std::uint64_t inflated = readBoth(Pressure::none, 0);
    if (!GetParam().damaged) {
        EXPECT_EQ(inflated, content.size());
        return;
    }
    std::unique_ptr<GzipFileManager> file = open(GzipFileManager::keepingDefault);
    ASSERT_NE(file, nullptr);
    std::string bytes(sectionTable, '\0');
    EXPECT_EQ(file->read(bytes.data(), 52, 0), 52);
    EXPECT_EQ(file->read(bytes.data(), sectionTable, reads[1].offset), -1);
}

TEST_P(GzipKeptContentTest, PiecesGivingWayAtAnyStepCostAtMostASecondInflation) {
    for (std::size_t step : steps()) {
        std::uint64_t inflated = readBoth(Pressure::piecesGiveWay, step);
        if (!GetParam().damaged) {
            // Segments out of order start a spacing below the second one once more.
            EXPECT_LE(inflated, 2 * content.size() + spacing) << "pieces gone before read " << step;
        }
    }
}

TEST_P(GzipKeptContentTest, HeapRunningOutAtAnyStepChangesNoAnswer) {
    for (std::size_t step : steps()) (void)readBoth(Pressure::heapRunsOut, step);
}

INSTANTIATE_TEST_SUITE_P(Layouts, GzipKeptContentTest, ::testing::ValuesIn(layouts),
                         [](const auto& info) { return std::string(info.param.name); });

using GzipKeptPiecesTest = SandboxTest;

// The content nearest the start is read again first, so the far end goes first; bytes
// already kept are not kept twice, and a gap stays a gap.
TEST_F(GzipKeptPiecesTest, PiecesGoFromTheFarEndOneAtATime) {
    GzipKeptPieces pieces;
    pieces.setPieceBytes(100);
    std::string bytes(250, 'a');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    pieces.keep(1000, data, 250);
    pieces.keep(1100, data + 100, 150);
    pieces.keep(2000, data, 10);
    EXPECT_EQ(pieces.heldBytes(), 260u);
    std::uint32_t available = 0;
    const std::uint8_t* at = pieces.find(1150, available);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(*at, 150);
    EXPECT_EQ(available, 50u);
    EXPECT_EQ(pieces.find(1250, available), nullptr);

    ASSERT_TRUE(SpareHeap::giveWay());
    EXPECT_EQ(pieces.find(2000, available), nullptr);
    EXPECT_NE(pieces.find(1200, available), nullptr);
    ASSERT_TRUE(SpareHeap::giveWay());
    EXPECT_EQ(pieces.find(1200, available), nullptr);
    EXPECT_NE(pieces.find(1000, available), nullptr);
    EXPECT_EQ(pieces.heldBytes(), 200u);
}

}  // namespace
