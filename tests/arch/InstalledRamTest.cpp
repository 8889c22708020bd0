// The RAM a Linux kernel is told of: the back ends read the memory controller's
// configuration, which the sandbox sets for each machine's installed RAM.
#include <gtest/gtest.h>

#include "arch/MemoryConfiguration.h"
#include "load/LinuxBoot.h"
#include "sandbox/devices/MemoryControllerModel.h"
#include "tests/arch/BackEndTest.h"

namespace {

// Used in the RAM arithmetic below, for example 64 * MiB is 0x04000000 and 16 * MiB is 0x01000000.
constexpr std::uint32_t MiB = 1024 * 1024;

// Runs once for each machine profile named by the parameter. BackEndTest is built from that name,
// so the simulated machine and its memory controller match the profile.
class InstalledRam : public BackEndTest, public ::testing::WithParamInterface<const char*> {
protected:
    InstalledRam() : BackEndTest(GetParam()) {}

    /// describeRam after init, as a zImage boot asks it.
    bool describe(LinuxBoot& boot) {
        // A fresh back end is made on every call and kept in the field, so it stays alive after
        // describeRam. init must succeed first. Its text is taken here so that a later takeText
        // holds only what describeRam printed.
        backEnd = makeBackEnd();
        if (!backEnd->init()) return false;
        takeText();
        return backEnd->describeRam(boot);
    }

    // Null until describe runs; it then holds the back end that filled the LinuxBoot.
    std::unique_ptr<ArmArchitecture> backEnd;
};

TEST_P(InstalledRam, BanksAreTheMachinesRam) {
    const sandbox::MachineProfile& profile = machine.profile;
    LinuxBoot boot;
    // On failure, the back end's own text gives the reason.
    ASSERT_TRUE(describe(boot)) << takeText();
    std::uint32_t first = profile.banks()[0].start;
    // The PXA2x0 banks are 64 MiB apart, so 128 MiB fill two of them.
    bool twoBanks = !sandbox::isStrongArm(profile) && profile.ramSize > 64 * MiB;
    // For example, a PXA2x0 machine with 128 MiB gives two banks, the first 64 MiB long. A
    // StrongARM machine of any size, or a PXA2x0 machine with 64 MiB or less, gives one bank of
    // ramSize bytes.
    ASSERT_EQ(boot.ramBanks, twoBanks ? 2u : 1u);
    EXPECT_EQ(boot.ram[0].start, first);
    EXPECT_EQ(boot.ram[0].size, twoBanks ? 64 * MiB : profile.ramSize);
    if (twoBanks) {
        EXPECT_EQ(boot.ram[1].start, profile.banks()[1].start);
    }
    // On PXA2x0 the ranges may reach only the first 16 MiB past the first bank's start, whatever
    // the RAM size. On StrongARM they may reach all of RAM.
    std::uint32_t reachable = sandbox::isStrongArm(profile) ? profile.ramSize : 16 * MiB;
    EXPECT_EQ(boot.rangeLimit, first + reachable);
}

TEST_P(InstalledRam, ConfigurationWithoutTheFirstBankIsRefused) {
    // A controller model whose configuration register is written directly, then attached at the
    // controller's base address, so the back end reads this value instead of the profile's.
    auto controller = std::make_shared<sandbox::MemoryControllerModel>(machine.profile);
    controller->writeRegister(0, 0x00450000, 4);  // banks 2 and 3 only
    machine.bus.attach({sandbox::MemoryControllerModel::baseOf(machine.profile), 0x1000, controller});
    LinuxBoot boot;
    // describe fails, in init or in describeRam, and the text quotes the register value it
    // refused.
    EXPECT_FALSE(describe(boot));
    EXPECT_NE(takeText().find("MDCNFG 0x00450000 enables no RAM in the first bank.\n"), std::string::npos);
}

// Test names allow only letters, digits and underscores, so the hyphens are removed, for example
// "ipaq-h3100" becomes "ipaqh3100".
INSTANTIATE_TEST_SUITE_P(Machines, InstalledRam,
                         ::testing::Values("ipaq-h3100", "jornada720", "ipaq-h3660", "ipaq-h3900", "ws003sh", "ws011sh"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::erase(name, '-');
                             return name;
                         });

// Each row passes one configuration word and one bank index through its family's decoder. A row
// that expects 0 bytes is a bank that the word leaves without RAM.
TEST(MemoryConfiguration, FieldsOfEachHalfAndBank) {
    struct Row {
        // A function pointer, so the SA-1110 and PXA2x0 rows can share one table.
        std::uint64_t (*decode)(std::uint32_t, unsigned);
        std::uint32_t config;
        unsigned bank;
        std::uint64_t bytes;
    };
    const Row rows[] = {
        {mdcnfg::sa1110BankBytes, 0x45, 0, 32 * MiB},
        {mdcnfg::sa1110BankBytes, 0x4D, 0, 16 * MiB},  // 16-bit bus
        {mdcnfg::sa1110BankBytes, 0x45, 1, 0},
        {mdcnfg::sa1110BankBytes, 0x00360000, 3, 16 * MiB},
        {mdcnfg::pxa2x0BankBytes, 0xC9, 0, 64 * MiB},
        {mdcnfg::pxa2x0BankBytes, 0x49, 0, 32 * MiB},  // two internal banks
        {mdcnfg::pxa2x0BankBytes, 0xCD, 0, 32 * MiB},  // 16-bit bus
        {mdcnfg::pxa2x0BankBytes, 0x00CA0000, 2, 0},
        {mdcnfg::pxa2x0BankBytes, 0x00CA0000, 3, 64 * MiB},
    };
    for (const Row& row : rows) {
        // The hex configuration and the bank index identify the failing row.
        EXPECT_EQ(row.decode(row.config, row.bank), row.bytes) << std::hex << row.config << " bank " << row.bank;
    }
}

}  // namespace
