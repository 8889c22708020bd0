/*
 * Turns an MDCNFG value into the bytes of one bank. The bank's 16-bit half is picked first, then
 * its enable bit, then the shared geometry. The size is 2^(rows+columns) times internal banks
 * times bus bytes.
 */
#include "arch/MemoryConfiguration.h"

namespace mdcnfg {

namespace {

/// The half of `config` that configures `bank`'s pair.
constexpr std::uint32_t pairOf(std::uint32_t config, unsigned bank) { return (config >> (16 * (bank / 2))) & 0xFFFF; }
// Bank 0 or 2 tests bit 0 of its half, bank 1 or 3 bit 1.
constexpr bool enabled(std::uint32_t pair, unsigned bank) { return (pair >> (bank % 2) & 1) != 0; }
constexpr std::uint32_t field(std::uint32_t pair, unsigned shift, unsigned bits) { return pair >> shift & ((1u << bits) - 1); }

}  // namespace

std::uint64_t sa1110BankBytes(std::uint32_t config, unsigned bank) {
    std::uint32_t pair = pairOf(config, bank);
    // Banks above 3 and disabled banks give 0.
    if (bank > 3 || !enabled(pair, bank)) return 0;
    std::uint32_t busBytes = field(pair, 3, 1) != 0 ? 2 : 4;
    std::uint32_t rows = 9 + field(pair, 4, 3);
    constexpr std::uint32_t columns = 8;
    constexpr std::uint32_t internalBanks = 4;
    // E.g. row field 3, bus bit clear: rows 12, 2^20 × 4 × 4 = 16 MiB.
    return (std::uint64_t{1} << (rows + columns)) * internalBanks * busBytes;
}

std::uint64_t pxa2x0BankBytes(std::uint32_t config, unsigned bank) {
    std::uint32_t pair = pairOf(config, bank);
    if (bank > 3 || !enabled(pair, bank)) return 0;
    std::uint32_t busBytes = field(pair, 2, 1) != 0 ? 2 : 4;
    std::uint32_t columns = 8 + field(pair, 3, 2);
    std::uint32_t rows = 11 + field(pair, 5, 2);
    std::uint32_t internalBanks = field(pair, 7, 1) != 0 ? 4 : 2;
    // E.g. columns field 1, rows field 2, bit 7 set, 32-bit bus: 2^22 × 4 × 4 = 64 MiB, one whole
    // bank of pxa2x0Facts.
    return (std::uint64_t{1} << (rows + columns)) * internalBanks * busBytes;
}

}  // namespace mdcnfg
