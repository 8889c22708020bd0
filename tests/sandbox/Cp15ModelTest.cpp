// The CP15 model: which instructions are CP15 transfers, and what they do.
#include <gtest/gtest.h>

#include "sandbox/devices/Cp15Model.h"

namespace {

// One instruction word and whether decodeCp15 must accept it. transfer lists read, crn, crm,
// opcode1, opcode2 and rd, in the order the assertions compare them.
struct DecodeCase {
    const char* what;
    std::uint32_t instruction;
    bool isCp15;
    sandbox::Cp15Transfer transfer;
};

TEST(Cp15Model, DecodesUnconditionalMrcAndMcrForP15Only) {
    // Rejected cases leave transfer empty, since it is only compared when a transfer is decoded.
    const DecodeCase cases[] = {
        {"mrc p15, 0, r0, c0, c0, 0", 0xEE100F10, true, {true, 0, 0, 0, 0, 0}},
        {"mrc p15, 0, r3, c1, c0, 0", 0xEE113F10, true, {true, 1, 0, 0, 0, 3}},
        {"mcr p15, 0, r0, c7, c10, 4", 0xEE070F9A, true, {false, 7, 10, 0, 4, 0}},
        {"mcr p15, 0, r1, c2, c0, 0", 0xEE021F10, true, {false, 2, 0, 0, 0, 1}},
        {"mcr p15, 0, r0, c8, c7, 0", 0xEE080F17, true, {false, 8, 7, 0, 0, 0}},
        {"mrc p15, 1, r2, c15, c1, 0 (opcode 1)", 0xEE3F2F11, true, {true, 15, 1, 1, 0, 2}},
        {"mrc p14 (another coprocessor)", 0xEE100E10, false, {}},
        {"mrceq p15 (conditional)", 0x0E100F10, false, {}},
        {"cdp p15 (no transfer)", 0xEE000F00, false, {}},
        {"mov r0, r0", 0xE1A00000, false, {}},
    };
    for (const DecodeCase& c : cases) {
        std::optional<sandbox::Cp15Transfer> t = sandbox::decodeCp15(c.instruction);
        // ASSERT stops the test at the first wrong accept or reject, so field checks never run on
        // a missing value.
        ASSERT_EQ(t.has_value(), c.isCp15) << c.what;
        if (!t) continue;
        EXPECT_EQ(t->read, c.transfer.read) << c.what;
        EXPECT_EQ(t->crn, c.transfer.crn) << c.what;
        EXPECT_EQ(t->crm, c.transfer.crm) << c.what;
        EXPECT_EQ(t->opcode1, c.transfer.opcode1) << c.what;
        EXPECT_EQ(t->opcode2, c.transfer.opcode2) << c.what;
        EXPECT_EQ(t->rd, c.transfer.rd) << c.what;
    }
}

// A register that is not held keeps the value read before the write, so the expected value after
// the write is that earlier reading.
struct AccessCase {
    const char* what;
    std::uint32_t crn, crm, opcode2;
    bool held;  // a write reaches the register, and a read returns it
};

TEST(Cp15Model, ReadsAndWritesTheRegistersItHoldsAndLogsEveryTransfer) {
    const AccessCase cases[] = {
        {"c1 control", 1, 0, 0, true},           {"c2 translation base", 2, 0, 0, true},
        {"c3 domain access", 3, 0, 0, true},     {"c5 fault status", 5, 0, 0, true},
        {"c6 fault address", 6, 0, 0, true},     {"c13 process ID", 13, 0, 0, true},
        {"c14", 14, 0, 0, true},                 {"c0 main ID is fixed", 0, 0, 0, false},
        {"c7 cache operation", 7, 10, 4, false}, {"c8 TLB operation", 8, 7, 0, false},
        {"c1 with opcode 2 set", 1, 0, 1, false},
    };
    for (const AccessCase& c : cases) {
        // A fresh state per case, so the log holds exactly this case's read, write and read.
        sandbox::ProcessorState state = sandbox::initialProcessorState(*sandbox::findProfile("ws003sh"));
        sandbox::Cp15Transfer write{false, c.crn, c.crm, 0, c.opcode2, 0};
        sandbox::Cp15Transfer read{true, c.crn, c.crm, 0, c.opcode2, 0};
        // The reset value is read first; for a register that is not held, the final read must
        // equal it.
        std::uint32_t before = sandbox::readCp15(state, read);
        sandbox::writeCp15(state, write, 0x12345000);
        std::uint32_t after = sandbox::readCp15(state, read);
        EXPECT_EQ(after, c.held ? 0x12345000u : before) << c.what;
        ASSERT_EQ(state.cp15Log.size(), 3u) << c.what;
        EXPECT_FALSE(state.cp15Log[0].write);
        EXPECT_TRUE(state.cp15Log[1].write);
        EXPECT_EQ(state.cp15Log[1].value, 0x12345000u) << c.what;
        // The log records the value returned by a read as well as the value written.
        EXPECT_EQ(state.cp15Log[2].value, after) << c.what;
    }
}

TEST(Cp15Model, MainIdIsTheProcessors) {
    sandbox::ProcessorState state = sandbox::initialProcessorState(*sandbox::findProfile("ws003sh"));
    // A register the model does not hold reads as 0 instead of failing.
    EXPECT_EQ(sandbox::readCp15(state, {true, 0, 0, 0, 0, 0}), 0x69054117u);
    EXPECT_EQ(sandbox::readCp15(state, {true, 9, 0, 0, 0, 0}), 0u) << "a register the model does not hold";
}

}  // namespace
