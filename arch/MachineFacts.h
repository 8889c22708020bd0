// What the boot loader knows of the processors it runs on: their codes in the
// platform table, the DRAM banks and data-cache size of each family, and where each
// family's second-stage loader writes a range. The back ends, the platform table and
// the sandbox's machine profiles all read these, so each fact is written once here.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "memory/DestinationRule.h"

namespace facts {

/// Processor words of the platform table. A zero field is a wildcard, so the group
/// codes match every processor below them.
inline constexpr std::uint32_t armCode = 0x0C000000;
inline constexpr std::uint32_t strongArmCode = 0x0C100000;
inline constexpr std::uint32_t sa1100Code = 0x0C104000;
inline constexpr std::uint32_t sa1110Code = 0x0C108000;
inline constexpr std::uint32_t xscaleCode = 0x0C200000;
inline constexpr std::uint32_t pxa250Code = 0x0C204000;
inline constexpr std::uint32_t pxa270Code = 0x0C208000;

enum class Family { sa11x0, pxa2x0 };
enum class Processor { sa1100, sa1110, pxa250, pxa270 };

struct DramBank {
    std::uint32_t start;
    std::uint32_t size;
};

struct FamilyFacts {
    /// The banks the back end registers with the memory manager, whatever RAM a
    /// given machine has populated.
    std::array<DramBank, 4> banks;
    /// Bytes the cache clean reads through, one word per 32-byte line.
    std::uint32_t dataCacheSize;
    /// Where the family's second-stage loader writes a range.
    DestinationRule destination;
};

inline constexpr FamilyFacts sa11x0Facts{
    {{{0xC0000000, 0x08000000}, {0xC8000000, 0x08000000}, {0xD0000000, 0x08000000}, {0xD8000000, 0x08000000}}},
    8192,
    DestinationRule::asLinked,
};

inline constexpr FamilyFacts pxa2x0Facts{
    {{{0xA0000000, 0x04000000}, {0xA4000000, 0x04000000}, {0xA8000000, 0x04000000}, {0xAC000000, 0x04000000}}},
    65536,
    DestinationRule::firstSdramBank,
};

/// The largest data cache of any family: the size of the area the clean reads.
inline constexpr std::uint32_t largestDataCache = std::max(sa11x0Facts.dataCacheSize, pxa2x0Facts.dataCacheSize);

constexpr const FamilyFacts& familyFacts(Family family) {
    return family == Family::sa11x0 ? sa11x0Facts : pxa2x0Facts;
}

struct ProcessorFacts {
    Processor processor;
    std::uint32_t cpuCode;
    Family family;
    const char* name;  // as the processor's maker writes it
};

inline constexpr ProcessorFacts processors[] = {
    {Processor::sa1100, sa1100Code, Family::sa11x0, "SA-1100"},
    {Processor::sa1110, sa1110Code, Family::sa11x0, "SA-1110"},
    {Processor::pxa250, pxa250Code, Family::pxa2x0, "PXA250"},
    {Processor::pxa270, pxa270Code, Family::pxa2x0, "PXA270"},
};

/// The rows are in the order of `Processor`.
constexpr const ProcessorFacts& processorFacts(Processor processor) {
    return processors[static_cast<std::size_t>(processor)];
}

/// The row of the processor with this platform-table code, or null.
constexpr const ProcessorFacts* processorWithCode(std::uint32_t cpuCode) {
    for (const ProcessorFacts& p : processors) {
        if (p.cpuCode == cpuCode) return &p;
    }
    return nullptr;
}

static_assert([] {
    for (std::size_t i = 0; i < std::size(processors); ++i) {
        if (static_cast<std::size_t>(processors[i].processor) != i) return false;
    }
    return true;
}());
static_assert(familyFacts(Family::pxa2x0).banks[0].start == 0xA0000000);

}  // namespace facts
