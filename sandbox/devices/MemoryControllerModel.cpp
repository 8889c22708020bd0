#include "sandbox/devices/MemoryControllerModel.h"

namespace sandbox {

namespace {

constexpr std::uint32_t MiB = 1024 * 1024;
constexpr std::uint32_t mdcnfg = 0x00;

/// MDCNFG as each family's platform sets it for the RAM sizes the profiles have, all
/// 32-bit SDRAM from the first bank on. SA-1110: bank 0 enabled, SDRAM, 9 + n row
/// bits in bits 4-6. PXA2x0: enables, column bits less 8 in bits 3-4, row bits less
/// 11 in bits 5-6, four internal banks; 128 MiB is two 64 MiB banks.
struct Configuration {
    std::uint32_t ramSize;
    std::uint32_t sa11x0;
    std::uint32_t pxa2x0;
};
constexpr Configuration configurations[] = {
    {16 * MiB, 0x35, 0xA1},
    {32 * MiB, 0x45, 0xA9},
    {64 * MiB, 0x55, 0xC9},
    {128 * MiB, 0x65, 0xCB},
};

}  // namespace

// An SA-1100 machine answers in the SA-1110's layout: the sandbox has one model for
// the family.
MemoryControllerModel::MemoryControllerModel(const MachineProfile& profile) {
    for (const Configuration& c : configurations) {
        if (c.ramSize == profile.ramSize) registers.set(mdcnfg, isStrongArm(profile) ? c.sa11x0 : c.pxa2x0);
    }
}

}  // namespace sandbox
