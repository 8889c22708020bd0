// Machine identifiers, the platform table and the frame-buffer table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "arch/MachineFacts.h"

/// A (processor, machine) pair; a zero field names a group and matches anything
/// when the identifier is used as a pattern.
struct PlatformId {
    // Compared only in its four 6-bit fields from bit 8 up; its low 8 bits never take part in a
    // match.
    std::uint32_t cpuCode;
    // Compared in fields of 8, 8, 6 and 10 bits, from bit 0 up.
    std::uint32_t machineCode;
};

// A row with either word zero names a group of platforms; only rows with both set can be picked.
struct PlatformEntry {
    PlatformId id;
    const char16_t* name;
    /// The Linux machine number (arch/arm/tools/mach-types); 0 where Linux has none.
    std::uint32_t linuxMachine = 0;
};

// Matched by pattern against the chosen platform; depth decides between several matching rows.
struct FramebufferEntry {
    PlatformId pattern;
    std::uint32_t depth;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t lineBytes;
    std::uint32_t address;
};

/// True when every compared field of `pattern` is 0 or equals that field of `id`.
constexpr bool matchPlatform(PlatformId id, PlatformId pattern) {
    struct Field {
        bool inCpu;
        unsigned shift;
        unsigned bits;
    };
    // Together the fields cover bits 8 to 31 of cpuCode and all 32 bits of machineCode.
    constexpr Field fields[] = {
        {true, 8, 6},  {true, 14, 6}, {true, 20, 6},  {true, 26, 6},
        {false, 0, 8}, {false, 8, 8}, {false, 16, 6}, {false, 22, 10},
    };
    for (const Field& f : fields) {
        // For the 10-bit field the mask is 0x3FF; no field is 32 bits wide, so the shift never
        // reaches 32.
        std::uint32_t mask = (1u << f.bits) - 1;
        std::uint32_t want = ((f.inCpu ? pattern.cpuCode : pattern.machineCode) >> f.shift) & mask;
        std::uint32_t have = ((f.inCpu ? id.cpuCode : id.machineCode) >> f.shift) & mask;
        // A zero field in the pattern matches anything. For pattern 0x02C20200 against 0x02C20203,
        // the low byte wants 0 and is skipped, and the fields 0x02, 0x02 and 0x0B agree in both,
        // so the row matches every code that differs from it only in that byte.
        if (want != 0 && want != have) return false;
    }
    return true;
}

// Table order is the order in which selectable rows are numbered, so inserting a row renumbers the
// selectable rows after it.
inline constexpr PlatformEntry platformTable[] = {
    {{facts::armCode, 0x00000000}, u"ARM"},
    {{facts::strongArmCode, 0x00000000}, u"ARM STRONGARM"},
    {{facts::sa1100Code, 0x00000000}, u"ARM STRONGARM SA1100"},
    {{facts::sa1110Code, 0x00000000}, u"ARM STRONGARM SA1110"},
    {{facts::xscaleCode, 0x00000000}, u"ARM XSCALE"},
    {{facts::pxa250Code, 0x00000000}, u"ARM XSCALE PXA250"},
    {{facts::pxa270Code, 0x00000000}, u"ARM XSCALE PXA270"},
    {{0x00000000, 0x00C00000}, u"CASIO"},
    {{0x00000000, 0x01000000}, u"Sharp"},
    {{0x00000000, 0x01040000}, u"Sharp WZERO3"},
    {{facts::pxa270Code, 0x01040100}, u"Sharp W-ZERO3 (WS003SH)"},
    {{facts::pxa270Code, 0x01040200}, u"Sharp W-ZERO3 (WS004SH)"},
    {{facts::pxa270Code, 0x01040300}, u"Sharp W-ZERO3[es] (WS007SH)"},
    {{facts::pxa270Code, 0x01040400}, u"Sharp Advanced/W-ZERO3[es] (WS011SH)"},
    {{0x00000000, 0x01C00000}, u"Compaq"},
    {{0x00000000, 0x01C40000}, u"Compaq iPAQ"},
    {{0x00000000, 0x01C40100}, u"Compaq iPAQ H31XX"},
    {{facts::sa1110Code, 0x01C40101}, u"Compaq iPAQ H3100", 136},
    {{0x00000000, 0x01C40200}, u"Compaq iPAQ H36XX"},
    {{facts::sa1110Code, 0x01C40201}, u"Compaq iPAQ H3600", 22},
    {{facts::sa1110Code, 0x01C40202}, u"Compaq iPAQ H3660", 22},
    {{0x00000000, 0x01C40300}, u"Compaq iPAQ H39XX"},
    {{facts::pxa250Code, 0x01C40301}, u"Compaq iPAQ H3900"},
    {{0x00000000, 0x02C00000}, u"HP"},
    {{0x00000000, 0x02C20000}, u"HP Jornada"},
    {{0x00000000, 0x02C20200}, u"HP Jornada 7XX"},
    {{facts::sa1110Code, 0x02C20201}, u"HP Jornada 720 (US/UK)", 48},
    {{facts::sa1110Code, 0x02C20202}, u"HP Jornada 720 (Japanese)", 48},
    {{facts::sa1110Code, 0x02C20203}, u"HP Jornada 720 (European)", 48},
    {{facts::sa1110Code, 0x02C20204}, u"HP Jornada 720 (German)", 48},
    {{facts::sa1110Code, 0x02C20205}, u"HP Jornada 720 (French)", 48},
    {{facts::sa1110Code, 0x02C20206}, u"HP Jornada 720 (Scandinavian)", 48},
    {{facts::sa1110Code, 0x02C20207}, u"HP Jornada 720 (Spanish)", 48},
    {{0x00000000, 0x02C20300}, u"HP Jornada 8XX"},
    {{facts::sa1100Code, 0x02C20301}, u"HP Jornada 820"},
    {{facts::sa1100Code, 0x02C20302}, u"HP Jornada 820 (Japanese)"},
};
// Must be raised with every row added; the assertion below fails the build otherwise.
inline constexpr std::size_t platformCount = 36;
static_assert(std::size(platformTable) == platformCount);

/// Offered to the user only when both words are set.
constexpr bool isSelectable(const PlatformEntry& entry) {
    return entry.id.cpuCode != 0 && entry.id.machineCode != 0;
}

/// The selectable row `index` (numbered from 0 in table order), or null.
constexpr const PlatformEntry* selectablePlatform(std::int32_t index) {
    if (index < 0) return nullptr;
    for (const PlatformEntry& entry : platformTable) {
        // The post-decrement counts down once per selectable row, so index 0 gives the first row
        // with both words set and index 17 or more gives null.
        if (isSelectable(entry) && index-- == 0) return &entry;
    }
    return nullptr;
}

// Counted at compile time, so the assertion below checks the table as written.
inline constexpr std::int32_t selectablePlatformCount = [] {
    std::int32_t n = 0;
    for (const PlatformEntry& entry : platformTable) n += isSelectable(entry) ? 1 : 0;
    return n;
}();
// Changing which rows have both words set breaks this count until it is updated.
static_assert(selectablePlatformCount == 17);

/// Ended by the row whose cpuCode is 0.
inline constexpr FramebufferEntry framebufferTable[] = {
    {{facts::sa1100Code, 0x02C20301}, 8, 640, 480, 0, 0},
    {{facts::sa1100Code, 0x02C20302}, 8, 640, 480, 0, 0},
    {{facts::sa1110Code, 0x02C20200}, 16, 640, 240, 1280, 0x48200000},
    {{facts::sa1110Code, 0x01C40201}, 16, 320, 240, 640, 0},
    {{facts::pxa250Code, 0x01C40301}, 16, 320, 240, 640, 0},
    {{0, 0}, 0, 0, 0, 0, 0},
};
