// The routines run one after another on the calling thread's core: each must find
// the core as a new one would be, whatever the routine before it was given.
#include <gtest/gtest.h>

#include <vector>

#include "sandbox/machine/MachineProfile.h"
#include "sandbox/processor/ArmRoutinesCode.h"
#include "sandbox/processor/RoutineRunner.h"

namespace {

const sandbox::MachineProfile& jornada() { return *sandbox::findProfile("jornada720"); }

/// A thread state in system mode, allowed to reach CP15.
sandbox::ProcessorState privileged(std::uint32_t mainId) {
    sandbox::ProcessorState state = sandbox::initialProcessorState(jornada());
    state.cpsr = sandbox::systemMode;
    state.cp15.mainId = mainId;
    return state;
}

std::uint32_t run(sandbox::ProcessorState& state, platform::ArmRoutine routine, sandbox::RoutineRun& record,
                  std::span<const platform::ArmData> data = {}) {
    return sandbox::runRoutine(jornada().processor, state, armRoutines::code, routine, {0, 0, 0, 0}, data, record);
}

TEST(RoutineRunner, EachRoutineActsOnTheStateItIsGiven) {
    sandbox::ProcessorState first = privileged(0x11111111);
    sandbox::ProcessorState second = privileged(0x22222222);
    sandbox::RoutineRun record;
    EXPECT_EQ(run(first, armRoutines::readCp15Id, record), 0x11111111u);
    EXPECT_EQ(run(second, armRoutines::readCp15Id, record), 0x22222222u);
    run(second, armRoutines::disableInterrupts, record);
    EXPECT_EQ(second.cpsr & sandbox::interruptMask, sandbox::interruptMask);
    EXPECT_EQ(run(first, armRoutines::readCpsr, record) & sandbox::interruptMask, 0u);
    EXPECT_EQ(first.cp15Log.size(), 1u);
    EXPECT_EQ(second.cp15Log.size(), 1u);
}

TEST(RoutineRunner, DataWindowsLastOnlyForTheRunThatWasGivenThem) {
    sandbox::ProcessorState state = privileged(0x6901B119);
    std::uint32_t cacheSize = 64;
    std::vector<std::uint8_t> cleanArea(64, 0);
    const platform::ArmData data[] = {
        {armRoutines::dataCacheSizeAddress, &cacheSize, sizeof cacheSize},
        {armRoutines::cacheCleanAreaAddress, cleanArea.data(), static_cast<std::uint32_t>(cleanArea.size())},
    };
    sandbox::RoutineRun record;
    run(state, armRoutines::cleanDataCache, record, data);
    EXPECT_EQ(record.error, "");
    EXPECT_EQ(record.dataReads.size(), 3u);
    // Without its windows the routine reads unmapped memory, as on a new core.
    run(state, armRoutines::cleanDataCache, record);
    EXPECT_NE(record.error, "");
    EXPECT_TRUE(record.dataReads.empty());
    // And a failed run leaves nothing behind for the next one.
    EXPECT_EQ(run(state, armRoutines::readCp15Id, record), 0x6901B119u);
    EXPECT_EQ(record.error, "");
    run(state, armRoutines::cleanDataCache, record, data);
    EXPECT_EQ(record.error, "");
    EXPECT_EQ(record.dataReads.size(), 3u);
}

}  // namespace
