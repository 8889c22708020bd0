// The semihosting calls a test kernel makes, carried out on the emulated core.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "sandbox/processor/ArmCore.h"
#include "sandbox/processor/Semihosting.h"

namespace {

// The page each case maps and loads its `memory` bytes into; calls that take a pointer get this
// address in r1.
constexpr std::uint32_t ram = 0xA0000000;

// One call and what it must leave behind: `output` and `exitStatus` in the SemihostingState, and
// `result` in r0.
struct Case {
    const char* what;
    std::uint32_t operation;   // r0
    std::uint32_t argument;    // r1
    std::string memory;        // bytes at `ram`
    std::string output;
    std::optional<int> exitStatus;
    std::uint32_t result;      // r0 after the call
};

// Two 32-bit words in host byte order, the reason and then the status, as the parameter block of
// SYS_EXIT_EXTENDED: words(0x20026, 7) must end with exit status 7.
std::string words(std::uint32_t a, std::uint32_t b) {
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &a, 4);
    std::memcpy(bytes.data() + 4, &b, 4);
    return bytes;
}

TEST(Semihosting, CarriesOutTheCallsOfATestKernel) {
    // Reason 0x20026 exits with 0, or with the block's status; any other reason, or a block
    // outside the mapped page, exits with 1. SYS_WRITE0 stops at the NUL, so the trailing "x" is
    // never printed.
    const Case cases[] = {
        {"SYS_WRITEC", 0x03, ram, "k", "k", std::nullopt, 0},
        {"SYS_WRITE0", 0x04, ram, std::string("hello\0x", 7), "hello", std::nullopt, 0},
        {"SYS_EXIT, application exit", 0x18, 0x20026, "", "", 0, 0},
        {"SYS_EXIT, another reason", 0x18, 0x20023, "", "", 1, 0},
        {"SYS_EXIT_EXTENDED with a status", 0x20, ram, words(0x20026, 7), "", 7, 0},
        {"SYS_EXIT_EXTENDED, another reason", 0x20, ram, words(0x20023, 7), "", 1, 0},
        {"SYS_EXIT_EXTENDED, unreadable block", 0x20, 0x10000000, "", "", 1, 0},
        {"an unknown call", 0x01, 0, "", "", std::nullopt, 0xFFFFFFFF},
    };
    // A new core and state per case, so no output or exit status carries from one call into the
    // next.
    for (const Case& c : cases) {
        sandbox::ArmCore core(sandbox::Processor::pxa270);
        ASSERT_TRUE(core.ok()) << core.error();
        ASSERT_TRUE(core.mapOwn(ram, 0x1000));
        if (!c.memory.empty()) {
            ASSERT_TRUE(core.write(ram, c.memory.data(), static_cast<std::uint32_t>(c.memory.size())));
        }
        core.setReg(0, c.operation);
        core.setReg(1, c.argument);
        sandbox::SemihostingState state;
        sandbox::carryOutSemihosting(core, state);
        EXPECT_EQ(state.output, c.output) << c.what;
        EXPECT_EQ(state.exitStatus, c.exitStatus) << c.what;
        EXPECT_EQ(core.reg(0), c.result) << c.what;
    }
}

}  // namespace
