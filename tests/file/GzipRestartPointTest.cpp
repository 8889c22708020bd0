// Restart points: seeks resume decoding at the nearest point, the list stays within
// its capacity by doubling its spacing, a file of one long deflate block gets points
// inside it, and without memory for a point the reader decodes from the start as it
// always could.
#include <string>

#include "file/GzipRestartIndex.h"
#include "tests/file/FileFixture.h"

namespace {

struct PointFile {
    const char* name;
    const char* make;  // writes the card's file "f"
};

void PrintTo(const PointFile& c, std::ostream* os) { *os << c.name; }

// Small blocks give many places for a point; gzip(1) makes a few large ones.
const PointFile pointFiles[] = {
    {"OneMember", "$CRAFT --small-blocks < $CONTENT > f"},
    {"MadeByGzip", "gzip -c $CONTENT > f"},
    // Points in the second member must restore its own length and CRC-32 for its trailer.
    {"TwoMembers", "$CRAFT --small-blocks < $CONTENT > f; $CRAFT --small-blocks < $OTHER >> f"},
    {"BytesAfterLastMember", "$CRAFT --small-blocks < $CONTENT > f; printf 'tail' >> f"},
};

constexpr std::uint32_t spacing = 16384;

class GzipRestartPointTest : public FileFixture, public ::testing::WithParamInterface<PointFile> {
protected:
    void SetUp() override {
        ASSERT_EQ(shell(GetParam().make).exitCode, 0);
        reference = shell("gzip -dcq < f || [ $? -eq 2 ]; case " + std::string(GetParam().name) +
                          " in BytesAfter*) printf tail;; esac").output;
        file = openGzip("f");
        ASSERT_NE(file, nullptr);
        file->setRestartLimits({spacing, 64});
        // What the points alone save: every read is decoded.
        file->setKeeping(GzipFileManager::keepingNothing);
        ASSERT_TRUE(file->open(u"f", 3));
    }

    std::string readAt(std::int32_t offset, std::uint32_t length) {
        std::string got(length, '\0');
        std::int32_t count = file->read(got.data(), length, offset);
        got.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
        return got;
    }

    std::string reference;
    std::unique_ptr<GzipFileManager> file;
};

TEST_P(GzipRestartPointTest, SeeksDecodeFromTheNearestPointOnly) {
    ASSERT_EQ(readToEnd(*file, 1000), reference);
    const GzipRestartIndex& index = file->restartIndex();
    ASSERT_GE(index.count(), 2u);
    const std::size_t size = reference.size();
    // Back, back again, ahead past several points, back into the first member, the end.
    const std::size_t targets[] = {size * 3 / 4, size / 3 + 7, size - 100, spacing - 1, 52, size / 2};
    for (std::size_t target : targets) {
        const GzipRestartPoint* nearest = index.nearest(static_cast<std::uint32_t>(target));
        std::uint64_t before = file->decodedBytes();
        std::string got = readAt(static_cast<std::int32_t>(target), 300);
        EXPECT_EQ(got, reference.substr(target, 300)) << "at " << target;
        std::uint64_t from = nearest != nullptr ? nearest->position : 0;
        EXPECT_EQ(file->decodedBytes() - before, target - from + got.size()) << "at " << target;
    }
    // From a point the trailers still check out: the content reads to its end.
    EXPECT_EQ(readAt(static_cast<std::int32_t>(size / 2), static_cast<std::uint32_t>(size)), reference.substr(size / 2));
    EXPECT_FALSE(file->failed());
}

// The check after a kernel's reads: whole files pass, and the decoder goes on from the
// furthest point rather than from where the last read left it.
TEST_P(GzipRestartPointTest, CheckingToTheEndGoesOnFromTheFurthestPoint) {
    const std::size_t size = reference.size();
    ASSERT_EQ(readAt(static_cast<std::int32_t>(size * 3 / 4), 100), reference.substr(size * 3 / 4, 100));
    ASSERT_EQ(readAt(52, 100), reference.substr(52, 100));
    const GzipRestartPoint* furthest = file->restartIndex().nearest(0xFFFFFFFF);
    ASSERT_NE(furthest, nullptr);
    ASSERT_GT(furthest->position, size / 2);
    std::uint64_t before = file->decodedBytes();
    EXPECT_TRUE(file->checkToEnd());
    EXPECT_EQ(file->decodedBytes() - before, size - furthest->position);
    EXPECT_FALSE(file->failed());
}

INSTANTIATE_TEST_SUITE_P(Files, GzipRestartPointTest, ::testing::ValuesIn(pointFiles),
                         [](const auto& info) { return std::string(info.param.name); });

/// A member of 16 MiB of content packed as one fixed-Huffman block, read as a kernel
/// whose segments lie at descending offsets near its end.
class GzipOneBlockTest : public FileFixture {
protected:
    static constexpr std::uint32_t contentBytes = 16u << 20;
    static constexpr int segments = 16;
    static constexpr std::uint32_t segmentBytes = 4096;

    void SetUp() override {
        ASSERT_EQ(shell("$ONE_BLOCK " + std::to_string(contentBytes) + " > f").exitCode, 0);
        reference = gunzip("f");
        ASSERT_EQ(reference.size(), contentBytes);
        file = openGzip("f");
        ASSERT_NE(file, nullptr);
    }

    /// Reads the segments, last first; false at the first one that reads wrong.
    bool readSegmentsBackwards() {
        std::string got(segmentBytes, '\0');
        for (int i = segments; i-- > 0;) {
            std::uint32_t at = contentBytes - (segments - i) * (segmentBytes * 29);
            if (file->read(got.data(), segmentBytes, static_cast<std::int32_t>(at)) != static_cast<std::int32_t>(segmentBytes)) return false;
            if (got != reference.substr(at, segmentBytes)) return false;
        }
        return true;
    }

    std::string reference;
    std::unique_ptr<GzipFileManager> file;
};

TEST_F(GzipOneBlockTest, PointsInsideTheBlockKeepTheCostNearOneInflation) {
    ASSERT_TRUE(readSegmentsBackwards());
    // From the start each segment would decode the whole content again, 16 times in all.
    EXPECT_LE(file->decodedBytes(), 2ull * contentBytes);
    EXPECT_TRUE(file->checkToEnd());
}

TEST_F(GzipOneBlockTest, WithoutHeapForTheDecodersCopyASeekDecodesFromTheStart) {
    std::string got(segmentBytes, '\0');
    ASSERT_EQ(file->read(got.data(), segmentBytes, contentBytes - segmentBytes), static_cast<std::int32_t>(segmentBytes));
    ASSERT_GT(file->restartIndex().count(), 0u);
    machine.faults.heapExhausted = true;
    const std::uint32_t at = contentBytes - 8 * segmentBytes;
    ASSERT_EQ(file->read(got.data(), segmentBytes, static_cast<std::int32_t>(at)), static_cast<std::int32_t>(segmentBytes));
    EXPECT_EQ(got, reference.substr(at, segmentBytes));
    EXPECT_FALSE(file->failed());
}

class GzipRestartLimitTest : public FileFixture {};

TEST_F(GzipRestartLimitTest, AFullListKeepsEveryOtherPointAndDoublesTheSpacing) {
    GzipRestartIndex index({100, 4});
    const std::uint32_t made[] = {100, 230, 330, 450};
    for (std::uint32_t at : made) {
        ASSERT_TRUE(index.due(at));
        ASSERT_NE(index.add(at), nullptr);
    }
    // The fourth point filled the list: the latest and every other one before it stay.
    ASSERT_EQ(index.count(), 2u);
    EXPECT_EQ(index.point(0).position, 230u);
    EXPECT_EQ(index.point(1).position, 450u);
    EXPECT_EQ(index.spacing(), 200u);
    EXPECT_FALSE(index.due(649));
    EXPECT_TRUE(index.due(650));
    EXPECT_EQ(index.nearest(229), nullptr);
    EXPECT_EQ(index.nearest(449)->position, 230u);
    EXPECT_EQ(index.nearest(10000)->position, 450u);
}

TEST_F(GzipRestartLimitTest, EverySmallCapacityIsKept) {
    // One point cannot be halved: the list must still be thinned once it is over.
    for (std::uint32_t capacity : {1u, 2u, 3u, 4u}) {
        GzipRestartIndex index({1, capacity});
        for (std::uint32_t at = 1; at < 1000; ++at) {
            if (index.due(at)) {
                ASSERT_NE(index.add(at), nullptr) << capacity;
            }
            ASSERT_LE(index.count(), capacity) << capacity;
        }
    }
}

TEST_F(GzipRestartLimitTest, ReadingAWholeFileStaysWithinTheCapacity) {
    ASSERT_EQ(shell("$CRAFT --small-blocks < $CONTENT > f").exitCode, 0);
    std::unique_ptr<GzipFileManager> file = openGzip("f");
    file->setRestartLimits({4096, 4});
    ASSERT_TRUE(file->open(u"f", 3));
    std::string content = readToEnd(*file, 4096);
    const GzipRestartIndex& index = file->restartIndex();
    ASSERT_GT(index.spacing(), 4096u);
    EXPECT_LT(index.count(), 4u);
    // The points still reach into the last stretch of the content.
    EXPECT_GE(index.point(index.count() - 1).position + 2 * index.spacing(), content.size());
    std::string tail(100, '\0');
    EXPECT_EQ(file->read(tail.data(), 100, static_cast<std::int32_t>(content.size() - 100)), 100);
    EXPECT_EQ(tail, content.substr(content.size() - 100));
}

TEST_F(GzipRestartLimitTest, WithoutMemoryForAPointSeeksDecodeFromTheStart) {
    ASSERT_EQ(shell("$CRAFT --small-blocks < $CONTENT > f").exitCode, 0);
    std::string reference = gunzip("f");
    std::unique_ptr<GzipFileManager> file = openGzip("f");
    file->setRestartLimits({4096, 64});
    ASSERT_TRUE(file->open(u"f", 3));
    machine.faults.heapExhausted = true;
    ASSERT_EQ(readToEnd(*file, 1000), reference);
    EXPECT_EQ(file->restartIndex().count(), 0u);
    std::uint64_t before = file->decodedBytes();
    std::string got(500, '\0');
    std::size_t target = reference.size() / 2;
    ASSERT_EQ(file->read(got.data(), 500, static_cast<std::int32_t>(target)), 500);
    EXPECT_EQ(got, reference.substr(target, 500));
    EXPECT_EQ(file->decodedBytes() - before, target + 500);
}

TEST_F(GzipRestartLimitTest, DamageAfterAPointIsMetAgainFromThePoint) {
    ASSERT_EQ(shell("$CRAFT --small-blocks < $CONTENT > f").exitCode, 0);
    std::string packed = cardFile("f");
    packed[packed.size() - 8] ^= 0x01;  // the stored CRC-32
    writeCardFile("f", packed);
    std::unique_ptr<GzipFileManager> file = openGzip("f");
    file->setRestartLimits({4096, 64});
    ASSERT_TRUE(file->open(u"f", 3));
    std::string block(1000, '\0');
    std::int32_t got = 0;
    std::uint32_t goodBytes = 0;
    while ((got = file->read(block.data(), 1000, -1)) == 1000) goodBytes += 1000;
    EXPECT_EQ(got, -1);
    ASSERT_GT(file->restartIndex().count(), 0u);
    // Back to a point: the bytes before the damage read again, the damage fails again
    // at the same read, and stays.
    std::uint32_t from = goodBytes / 2000 * 1000;
    EXPECT_EQ(file->read(block.data(), 1000, static_cast<std::int32_t>(from)), 1000);
    for (std::uint32_t at = from + 1000; at < goodBytes; at += 1000) EXPECT_EQ(file->read(block.data(), 1000, -1), 1000);
    EXPECT_EQ(file->read(block.data(), 1000, -1), -1);
    EXPECT_EQ(file->read(block.data(), 1000, -1), -1);
    EXPECT_TRUE(file->failed());
}

TEST_F(GzipRestartLimitTest, AReadThatEndsWithTheContentChecksTheTrailerFromAnyStart) {
    // With its output full the decoder is still given input up to where it needs room
    // again, here through the member's end: the bad CRC-32 fails the read that ends
    // with the content, whether decoding began at the start or at a point.
    ASSERT_EQ(shell("$CRAFT --small-blocks < $CONTENT > f").exitCode, 0);
    std::string packed = cardFile("f");
    packed[packed.size() - 8] ^= 0x01;  // the stored CRC-32
    writeCardFile("f", packed);
    const std::string content = cardFile("content");
    std::unique_ptr<GzipFileManager> file = openGzip("f");
    file->setRestartLimits({4096, 64});
    ASSERT_TRUE(file->open(u"f", 3));
    std::string block(content.size(), '\0');
    for (std::uint32_t from : {0u, static_cast<std::uint32_t>(content.size() / 2), 0u}) {
        auto length = static_cast<std::uint32_t>(content.size() - from);
        EXPECT_EQ(file->read(block.data(), length, static_cast<std::int32_t>(from)), -1) << "from " << from;
        EXPECT_TRUE(file->failed()) << "from " << from;
    }
}

}  // namespace
