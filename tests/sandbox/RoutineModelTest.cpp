// The C++ model of the privileged routines, which the window program runs them as,
// against the assembled routines on the emulated core.
#include <gtest/gtest.h>

#include <vector>

#include "sandbox/machine/MachineProfile.h"
#include "sandbox/processor/ArmRoutinesCode.h"
#include "sandbox/processor/RoutineModel.h"

namespace {

// Pairs a routine with its name, and PrintTo makes gtest show that name in place of raw bytes.
struct NamedRoutine {
    const char* name;
    platform::ArmRoutine routine;
    friend void PrintTo(const NamedRoutine& r, std::ostream* out) { *out << r.name; }
};

const NamedRoutine routines[] = {
    {"disableInterrupts", armRoutines::disableInterrupts},
    {"enableInterrupts", armRoutines::enableInterrupts},
    {"readCpsr", armRoutines::readCpsr},
    {"readCp15Id", armRoutines::readCp15Id},
    {"readCp15Control", armRoutines::readCp15Control},
    {"readCp15TranslationTableBase", armRoutines::readCp15TranslationTableBase},
    {"readCp15DomainAccess", armRoutines::readCp15DomainAccess},
    {"readCp15FaultStatus", armRoutines::readCp15FaultStatus},
    {"readCp15FaultAddress", armRoutines::readCp15FaultAddress},
    {"readCp15ProcessId", armRoutines::readCp15ProcessId},
    {"readCp15Register14", armRoutines::readCp15Register14},
    {"cleanDataCache", armRoutines::cleanDataCache},
};

/// A thread state: mode and interrupt bits of the CPSR.
struct StateCase {
    const char* name;
    std::uint32_t cpsr;
    friend void PrintTo(const StateCase& c, std::ostream* out) { *out << c.name; }
};

const StateCase states[] = {
    {"userInterruptsOn", 0x10}, {"userInterruptsOff", 0xD0}, {"systemInterruptsOn", 0x1F},
    {"systemInterruptsOff", 0xDF}, {"supervisor", 0x93},
};

// The routine's return value, the processor state after the run, and the run record with its error
// and data reads.
struct Outcome {
    std::uint32_t result;
    sandbox::ProcessorState state;
    sandbox::RoutineRun run;
};

/// Runs `routine` on a fresh state, by the core or by the model.
Outcome runOnce(const NamedRoutine& routine, std::uint32_t cpsr, std::uint32_t cacheBytes, bool model) {
    // Each run starts from a fresh jornada720 state, with only the CPSR replaced, so the core and
    // the model begin alike.
    const sandbox::MachineProfile& profile = *sandbox::findProfile("jornada720");
    Outcome out{0, sandbox::initialProcessorState(profile), {}};
    out.state.cpsr = cpsr;
    // The cache size word and a zeroed 1024-byte clean area are offered at the addresses the
    // routines read, so a routine that reads them sees the chosen size.
    std::uint32_t cacheSize = cacheBytes;
    std::vector<std::uint8_t> cleanArea(1024, 0);
    const platform::ArmData data[] = {
        {armRoutines::dataCacheSizeAddress, &cacheSize, sizeof cacheSize},
        {armRoutines::cacheCleanAreaAddress, cleanArea.data(), static_cast<std::uint32_t>(cleanArea.size())},
    };
    std::array<std::uint32_t, 4> args{0, 0, 0, 0};
    // The same routine, state, arguments and data go to the model or to the emulated core.
    out.result = model ? sandbox::modelRoutine(out.state, armRoutines::code, routine.routine, args, data, out.run)
                       : sandbox::runRoutine(profile.processor, out.state, armRoutines::code, routine.routine, args,
                                             data, out.run);
    return out;
}

class RoutineModelTest : public ::testing::TestWithParam<std::tuple<NamedRoutine, StateCase>> {};

TEST_P(RoutineModelTest, GivesWhatTheCoreGives) {
    const auto& [routine, state] = GetParam();
    // Three cache sizes: zero, 100 (not a power of two) and 512.
    for (std::uint32_t cacheBytes : {0u, 100u, 512u}) {
        Outcome core = runOnce(routine, state.cpsr, cacheBytes, false);
        Outcome model = runOnce(routine, state.cpsr, cacheBytes, true);
        SCOPED_TRACE(cacheBytes);
        // Comparing is pointless if the core itself failed, hence ASSERT here. The model must then
        // match its result, CPSR, fault addresses, every CP15 log entry in order and the data
        // reads.
        ASSERT_EQ(core.run.error, "");
        EXPECT_EQ(model.run.error, "");
        EXPECT_EQ(model.result, core.result);
        EXPECT_EQ(model.state.cpsr, core.state.cpsr);
        EXPECT_EQ(model.state.faultAddresses, core.state.faultAddresses);
        ASSERT_EQ(model.state.cp15Log.size(), core.state.cp15Log.size());
        for (std::size_t i = 0; i < core.state.cp15Log.size(); ++i) {
            EXPECT_EQ(model.state.cp15Log[i].crn, core.state.cp15Log[i].crn);
            EXPECT_EQ(model.state.cp15Log[i].value, core.state.cp15Log[i].value);
        }
        EXPECT_EQ(model.run.dataReads, core.run.dataReads);
    }
}

// Combine runs every routine in every state, 12 × 5 = 60 cases, named like readCpsr_supervisor.
INSTANTIATE_TEST_SUITE_P(Routines, RoutineModelTest,
                         ::testing::Combine(::testing::ValuesIn(routines), ::testing::ValuesIn(states)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

TEST(RoutineModel, RefusesWhatItDoesNotKnow) {
    sandbox::ProcessorState state = sandbox::initialProcessorState(*sandbox::findProfile("jornada720"));
    sandbox::RoutineRun run;
    // A routine two bytes past the code's base is not one the model knows, so it returns 0 and
    // sets an error.
    EXPECT_EQ(sandbox::modelRoutine(state, armRoutines::code, {armRoutines::code.base + 2, 4}, {}, {}, run), 0u);
    EXPECT_FALSE(run.error.empty());
}

}  // namespace
