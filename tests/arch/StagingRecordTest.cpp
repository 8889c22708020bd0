// What the Parts report of a staging, as the machine's trace holds it after real
// boots: each range by its kind, the pool's pages by what they hold, and a refusal
// with the ranges and pages it names. The front ends draw their maps from this alone.
#include <gtest/gtest.h>

#include <algorithm>

#include "boot/BootMenu.h"
#include "memory/PageTag.h"
#include "sandbox/processor/ChainWalk.h"
#include "tests/arch/StagedBoot.h"
#include "tests/support/MemoryFileManager.h"

namespace {

using Page = StagingObserver::Page;
using Range = StagingObserver::Range;

std::string kinds(const sandbox::StagingTrace& trace) {
    std::string text;
    for (const sandbox::StagingTrace::Range& r : trace.ranges) text += std::string(sandbox::rangeKindName(r.kind)) + ";";
    return text;
}

std::vector<std::uint32_t> pagesOf(const sandbox::StagingTrace& trace, Page kind) {
    std::vector<std::uint32_t> pages;
    for (const sandbox::StagingTrace::Page& p : trace.pages) {
        if (p.kind == kind) pages.push_back(p.physical & ~0xFFFu);
    }
    return pages;
}

bool holds(const std::vector<std::uint32_t>& pages, std::uint32_t address) {
    return std::find(pages.begin(), pages.end(), address & ~0xFFFu) != pages.end();
}

class StagingRecord : public StagedBoot {
protected:
    StagingRecord() : StagedBoot("jornada720") {}
};

TEST_F(StagingRecord, NamesEveryRangeAndPageOfABootThatLeaves) {
    std::optional<sandbox::SwitchRecord> left = boot();
    ASSERT_TRUE(left) << transcript();
    const sandbox::StagingTrace& trace = machine.traces.staging;
    // The hand-over kernel: its segments with their zero-fill, the symbol block in
    // three parts behind them, then the memory-disk image.
    EXPECT_EQ(kinds(trace), "segment;segment;zero-fill;symbol block;symbol block;symbol block;image;");
    EXPECT_FALSE(trace.refusal);
    EXPECT_EQ(trace.chain, left->tagChain());
    EXPECT_EQ(trace.page(Page::handover), left->handoverBlock());
    EXPECT_EQ(trace.page(Page::loader), left->loader());
    EXPECT_EQ(trace.page(Page::stack), left->stackPointer() - 0x1000);
    // Every link of the chain lies in a reported tag page, every payload in a payload page.
    sandbox::ChainWalk walk = sandbox::walkChain(machine.frames, *trace.chain);
    ASSERT_TRUE(walk.sound);
    for (const sandbox::StagedRange& range : walk.ranges) {
        EXPECT_TRUE(holds(pagesOf(trace, Page::tag), range.tagPhysical)) << std::hex << range.tagPhysical;
        if (range.tag.src != PageTag::zeroFill) {
            EXPECT_TRUE(holds(pagesOf(trace, Page::payload), range.tag.src));
        }
    }
}

TEST_F(StagingRecord, ARefusalNamesTheOverlappingRanges) {
    files[u"korvel"] = readHostFile(std::string(TEMBREL_LOADER_KERNELS) + "/overlap.elf");
    BootMenu::instance()->preferences.rootDevice = Preferences::rootWd;
    EXPECT_FALSE(boot());
    const sandbox::StagingTrace& trace = machine.traces.staging;
    ASSERT_TRUE(trace.refusal) << transcript();
    EXPECT_EQ(utf8(trace.refusal->report), "range 1 (0xc0200ff0+0xff0) overlaps range 3 (0xc0201000+0x4).\n");
    EXPECT_EQ(trace.refusal->ranges, (std::vector<std::size_t>{1, 3}));
    EXPECT_TRUE(trace.refusal->pages.empty());
    EXPECT_TRUE(trace.page(Page::stack));
}

TEST_F(StagingRecord, ARefusalNamesThePageARangeWouldOverwrite) {
    // The pool lies where the kernel is linked, so its first range would overwrite
    // pages the walk has still to read.
    machine.frames.setFrameRegion(0xC0200000, 0x100000);
    machine.frames.setFrameOrder(sandbox::FrameOrder::ascending);
    EXPECT_FALSE(boot());
    const sandbox::StagingTrace& trace = machine.traces.staging;
    ASSERT_TRUE(trace.refusal) << transcript();
    ASSERT_EQ(trace.refusal->ranges.size(), 1u);
    ASSERT_EQ(trace.refusal->pages.size(), 1u);
    std::string page = "page 0x" + [&] {
        char text[16];
        std::snprintf(text, sizeof text, "%08x", trace.refusal->pages[0]);
        return std::string(text);
    }();
    EXPECT_NE(utf8(trace.refusal->report).find(page), std::string::npos) << utf8(trace.refusal->report);
    EXPECT_EQ(utf8(trace.refusal->report).rfind("range " + std::to_string(trace.refusal->ranges[0]) + " ", 0), 0u);
}

TEST_F(StagingRecord, ANewAttemptForgetsTheLastOnesRefusal) {
    files[u"korvel"] = readHostFile(std::string(TEMBREL_LOADER_KERNELS) + "/overlap.elf");
    BootMenu::instance()->preferences.rootDevice = Preferences::rootWd;
    EXPECT_FALSE(boot());
    ASSERT_TRUE(machine.traces.staging.refusal);
    files[u"korvel"] = readHostFile(handoverKernelsDir() + "/handover-sa11x0.elf");
    BootMenu::instance()->preferences.rootDevice = Preferences::rootMd;
    ASSERT_TRUE(boot()) << transcript();
    EXPECT_FALSE(machine.traces.staging.refusal);
    EXPECT_EQ(kinds(machine.traces.staging).rfind("image;"), kinds(machine.traces.staging).size() - 6);
}

}  // namespace
