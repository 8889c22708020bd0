// The memory controller's configuration register (MDCNFG), which tells the RAM the
// machine has: each 16-bit half configures a pair of DRAM banks, with an enable bit
// for each bank of the pair and the geometry they share.
#pragma once

#include <cstdint>

namespace mdcnfg {

inline constexpr std::uint32_t sa1110Address = 0xA0000000;
inline constexpr std::uint32_t pxa2x0Address = 0x48000000;

/// Bytes of RAM the SA-1110's MDCNFG `config` gives bank `bank` (0 to 3); 0 when the
/// bank is disabled. Per half: enables in bits 0-1, the bus width in bit 3 (set for
/// 16 bits), the row address bits less 9 in bits 4-6; the banks have four internal
/// banks of 256 columns.
std::uint64_t sa1110BankBytes(std::uint32_t config, unsigned bank);

/// The same for the PXA2x0's MDCNFG. Per half: enables in bits 0-1, the bus width in
/// bit 2 (set for 16 bits), the column address bits less 8 in bits 3-4, the row
/// address bits less 11 in bits 5-6, and four internal banks when bit 7 is set, else two.
std::uint64_t pxa2x0BankBytes(std::uint32_t config, unsigned bank);

}  // namespace mdcnfg
