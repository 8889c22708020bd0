// Walking a staged chain through the physical view: a walk that only needs the tags
// refuses the same chains as one that copies the payloads out.
#include <gtest/gtest.h>

#include <cstring>

#include "sandbox/processor/ChainWalk.h"

namespace {

using sandbox::FramePool;
using sandbox::Payloads;

class ChainWalkTest : public ::testing::Test {
protected:
    /// Two committed frames side by side: the tags in the first, the payload in the
    /// second; the frame behind them holds no page.
    ChainWalkTest() {
        frames.setFrameOrder(sandbox::FrameOrder::ascending);
        tagFrame = frames.take(tagPage);
        payloadFrame = frames.take(payloadPage);
        std::memset(payloadPage, 0x5A, sizeof payloadPage);
    }

    void putTags(std::initializer_list<PageTag> tags) { std::memcpy(tagPage, tags.begin(), tags.size() * sizeof(PageTag)); }

    FramePool frames{*sandbox::findProfile("ipaq-h3600")};
    alignas(16) std::uint8_t tagPage[FramePool::frameSize]{};
    std::uint8_t payloadPage[FramePool::frameSize]{};
    std::uint32_t tagFrame = 0;
    std::uint32_t payloadFrame = 0;
};

TEST_F(ChainWalkTest, CheckedPayloadsGiveTheSameTagsWithoutTheBytes) {
    putTags({{tagFrame + 16, payloadFrame, 0xC0008000, 0x1000}, {PageTag::endOfChain, PageTag::zeroFill, 0xC0009000, 8}});
    sandbox::ChainWalk copied = sandbox::walkChain(frames, tagFrame);
    sandbox::ChainWalk checked = sandbox::walkChain(frames, tagFrame, Payloads::checked);
    ASSERT_TRUE(copied.sound);
    ASSERT_TRUE(checked.sound);
    ASSERT_EQ(checked.ranges.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(std::memcmp(&checked.ranges[i].tag, &copied.ranges[i].tag, 16), 0);
    EXPECT_EQ(copied.ranges[0].payload, std::vector<std::uint8_t>(0x1000, 0x5A));
    EXPECT_TRUE(checked.ranges[0].payload.empty());
}

TEST_F(ChainWalkTest, APayloadOutsideTheCommittedPagesMakesEitherWalkUnsound) {
    struct Case {
        const char* what;
        PageTag tag;
    };
    const Case cases[] = {
        {"in a frame no page holds", {PageTag::endOfChain, 0xC0000000, 0xC0008000, 16}},
        {"running off the payload's frame", {PageTag::endOfChain, payloadFrame + 0xFF0, 0xC0008000, 32}},
    };
    for (const Case& c : cases) {
        putTags({c.tag});
        EXPECT_FALSE(sandbox::walkChain(frames, tagFrame).sound) << c.what;
        EXPECT_FALSE(sandbox::walkChain(frames, tagFrame, Payloads::checked).sound) << c.what;
    }
}

}  // namespace
