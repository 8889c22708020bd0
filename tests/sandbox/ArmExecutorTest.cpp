// What runs after the switch: how the emulated core's run ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "memory/SecondStageLoader.h"
#include "sandbox/processor/ArmExecutor.h"

namespace {

// One 1 MiB RAM bank: the kernel at +0x8000, the loader at +0x80000, the hand-over block at
// +0x81000 and the stack at +0x83000, all inside ramSize.
constexpr std::uint32_t ramBase = 0xC0000000;
constexpr std::uint32_t ramSize = 0x100000;
constexpr std::uint32_t loader = ramBase + 0x80000;
constexpr std::uint32_t handover = ramBase + 0x81000;
constexpr std::uint32_t stack = ramBase + 0x83000;
constexpr std::uint32_t kernel = ramBase + 0x8000;

/// RAM with the SA-11x0 loader and a hand-over block, entered with an empty chain.
class ArmExecutor : public ::testing::Test {
protected:
    // ramSize is a multiple of 4096, as aligned_alloc needs. Zeroing makes every byte the tests
    // don't set read as 0.
    ArmExecutor() : ram(static_cast<std::uint8_t*>(std::aligned_alloc(4096, ramSize))) {
        std::memset(ram.get(), 0, ramSize);
        std::span<const std::uint8_t> block = sa11x0LoaderBlock();
        std::memcpy(at(loader), block.data(), block.size());
        // The first hand-over word is the kernel entry that tests read back as kernelEntry->entry.
        setWord(handover, kernel);
    }

    // No bounds check: address must lie in [ramBase, ramBase + ramSize).
    std::uint8_t* at(std::uint32_t address) { return ram.get() + (address - ramBase); }
    void setWord(std::uint32_t address, std::uint32_t value) { std::memcpy(at(address), &value, 4); }
    void setCode(std::initializer_list<std::uint32_t> words) {
        std::uint32_t address = kernel;
        for (std::uint32_t w : words) {
            setWord(address, w);
            address += 4;
        }
    }

    // A chain of 0xFFFFFFFF is the empty chain the fixture enters with. runKernel lets the run go
    // on past the kernel entry into the code set by setCode.
    sandbox::ExecutionReport run(std::uint32_t chain = 0xFFFFFFFF, std::uint64_t limit = 1000000,
                                 std::optional<std::chrono::milliseconds> time = std::nullopt) {
        sandbox::PhysicalSpace space;
        space.ram.push_back({ramBase, ramSize, ram.get()});
        sandbox::ExecutorOptions options;
        options.runKernel = true;
        options.instructionLimit = limit;
        options.timeLimit = time;
        return sandbox::runLoader(sandbox::Processor::sa1110, space, loader, {handover, chain, stack}, options);
    }

    struct FreeDeleter {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    // Freed with std::free to match aligned_alloc.
    std::unique_ptr<std::uint8_t, FreeDeleter> ram;
};

TEST_F(ArmExecutor, EndsAtTheKernelsSemihostingExitWithItsStatus) {
    setCode({
        0xE3A00004, 0xE28F1014,              // mov r0, #SYS_WRITE0; add r1, pc, #20 (the text)
        0xEF123456,                          // svc 0x123456
        0xE3A00018,                          // mov r0, #SYS_EXIT
        0xE3A01802, 0xE3811026,              // r1 = ADP_Stopped_ApplicationExit
        0xEF123456, 0xEAFFFFFE,              // svc 0x123456; b .
        0x0A69680A, 0x00000000,              // the text: newline, "hi", newline
    });
    sandbox::ExecutionReport report = run();
    ASSERT_EQ(report.outcome, sandbox::ExecutionReport::Outcome::kernelExited) << sandbox::describe(report);
    EXPECT_EQ(report.semihosting.exitStatus, 0);
    EXPECT_EQ(report.semihosting.output, "\nhi\n");
    EXPECT_EQ(report.kernelEntry->entry, kernel);
    // The expected sp is derived from the loader address, not the stack passed to run: (0xC0080000
    // + 0x2000) & ~0xFFF = 0xC0082000.
    EXPECT_EQ(report.kernelEntry->sp, (loader + 0x2000) & ~0xFFFu);
}

TEST_F(ArmExecutor, EndsAKernelThatNeverExitsAtItsLimits) {
    setCode({0xEAFFFFFE});  // b .
    struct Case {
        std::uint64_t instructions;
        std::optional<std::chrono::milliseconds> time;
        const char* detail;
    };
    // The second case passes an instruction count of 0 and still expects the time limit as the
    // reason, so 0 must not end the run first.
    for (const Case& c : {Case{10000, std::nullopt, "the instruction bound ran out"},
                          Case{0, std::chrono::milliseconds(20), "the time limit ran out"}}) {
        sandbox::ExecutionReport report = run(0xFFFFFFFF, c.instructions, c.time);
        EXPECT_EQ(report.outcome, sandbox::ExecutionReport::Outcome::limitReached) << c.detail;
        EXPECT_EQ(report.detail, c.detail);
        // The kernel is entered before the endless branch, so the entry is reported under either
        // limit.
        EXPECT_TRUE(report.kernelEntry);
    }
}

TEST_F(ArmExecutor, StopsALoaderThatNeverEnters) {
    // A tag whose next is itself: the walk never ends.
    std::uint32_t tag = ramBase + 0x82000;
    setWord(tag, tag);
    setWord(tag + 4, 0xFFFFFFFF);
    setWord(tag + 8, ramBase + 0x40000);
    setWord(tag + 12, 16);
    // The outcome is stopped rather than limitReached because the run never got past the loader:
    // loaderEntry is set, kernelEntry is not.
    sandbox::ExecutionReport report = run(tag, 10000);
    EXPECT_EQ(report.outcome, sandbox::ExecutionReport::Outcome::stopped);
    EXPECT_EQ(report.detail, "the instruction bound ran out");
    EXPECT_TRUE(report.loaderEntry);
    EXPECT_FALSE(report.kernelEntry);
}

TEST_F(ArmExecutor, ReportsAKernelEntryWhereNoMemoryIs) {
    // The entry points outside the only RAM bank, so the entry is still reported and the first
    // fetch there ends the run.
    setWord(handover, 0x10000000);
    sandbox::ExecutionReport report = run();
    EXPECT_EQ(report.outcome, sandbox::ExecutionReport::Outcome::stopped);
    ASSERT_TRUE(report.kernelEntry);
    EXPECT_EQ(report.kernelEntry->entry, 0x10000000u);
    EXPECT_NE(report.detail.find("fetch from unmapped address 0x10000000"), std::string::npos) << report.detail;
}

TEST_F(ArmExecutor, StopsAtAnExceptionOtherThanSemihosting) {
    // An svc number other than the 0x123456 used for semihosting in the first test.
    setCode({0xEF000011});  // svc 0x11
    sandbox::ExecutionReport report = run();
    EXPECT_EQ(report.outcome, sandbox::ExecutionReport::Outcome::stopped);
    EXPECT_NE(report.detail.find("processor exception 2"), std::string::npos) << report.detail;
}

}  // namespace
