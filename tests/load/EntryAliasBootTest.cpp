// Where a kernel names its entry. SA-11x0 writes every range where it is linked, so
// only a linked entry lies in a segment. PXA2x0 writes the low 24 bits of every
// address in the bank at 0xA0000000, the entry too, so a kernel linked at
// 0xC0200000 may name its entry by the physical alias 0x00200000 or 0xA0200000. The
// hand-over test kernel of each family, its entry changed, booted through the real
// Parts and run on the emulated core.
#include <gtest/gtest.h>

#include "load/Elf.h"
#include "sandbox/processor/MachineExecution.h"
#include "tests/arch/StagedBoot.h"
#include "tests/load/ElfBuilder.h"

namespace {

struct EntryCase {
    const char* name;
    const char* machine;
    std::uint32_t (*entry)(std::uint32_t linked);
    bool boots;
    friend void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }
};

std::uint32_t linkedEntry(std::uint32_t linked) { return linked; }
std::uint32_t lowAlias(std::uint32_t linked) { return linked & 0x00FFFFFF; }
std::uint32_t bankAlias(std::uint32_t linked) { return (linked & 0x00FFFFFF) | 0xA0000000; }
std::uint32_t belowTheKernel(std::uint32_t linked) { return linked - 0x00100000; }

class EntryAlias : public StagedBoot, public ::testing::WithParamInterface<EntryCase> {
protected:
    EntryAlias() : StagedBoot(GetParam().machine) {
        std::vector<std::uint8_t>& kernel = files[u"korvel"];
        linked = elf::recordAt<elf::FileHeader>(kernel.data()).entry;
        entry = GetParam().entry(linked);
        patch(kernel, offsetof(elf::FileHeader, entry), entry, 4);
    }

    std::uint32_t linked = 0;
    std::uint32_t entry = 0;
};

TEST_P(EntryAlias, IsJudgedWhereTheSecondStageLoaderPutsIt) {
    ASSERT_EQ(linked & 0xFF000000, 0xC0000000u) << "the test kernel is linked at 0xC0200000";
    std::optional<sandbox::SwitchRecord> left = boot();
    if (!GetParam().boots) {
        EXPECT_FALSE(left);
        char line[80];
        std::snprintf(line, sizeof line, "kernel entry address 0x%08x lies in no loadable segment.\n", entry);
        EXPECT_NE(transcript().find(line), std::string::npos) << transcript();
        EXPECT_FALSE(machine.traces.platformLeft);
        return;
    }
    ASSERT_TRUE(left) << transcript();
    sandbox::ExecutorOptions options;
    options.runKernel = true;
    sandbox::ExecutionReport report = sandbox::runAfterSwitch(machine, *left, options);
    ASSERT_EQ(report.outcome, sandbox::ExecutionReport::Outcome::kernelExited) << sandbox::describe(report);
    EXPECT_EQ(*report.semihosting.exitStatus, 0) << machine.peripherals.serialOutput;
}

INSTANTIATE_TEST_SUITE_P(
    BothFamilies, EntryAlias,
    ::testing::Values(EntryCase{"Sa11x0Linked", "jornada720", linkedEntry, true},
                      EntryCase{"Sa11x0LowAlias", "jornada720", lowAlias, false},
                      EntryCase{"Sa11x0BankAlias", "jornada720", bankAlias, false},
                      EntryCase{"Sa11x0OutsideEverySegment", "jornada720", belowTheKernel, false},
                      EntryCase{"Pxa2x0Linked", "ws003sh", linkedEntry, true},
                      EntryCase{"Pxa2x0LowAlias", "ws003sh", lowAlias, true},
                      EntryCase{"Pxa2x0BankAlias", "ws003sh", bankAlias, true},
                      EntryCase{"Pxa2x0OutsideEverySegment", "ws003sh", belowTheKernel, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
