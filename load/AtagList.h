// The tagged list a Linux kernel receives: a sequence of {size in words, tag, data}
// records that starts with ATAG_CORE and ends with ATAG_NONE.
#pragma once

#include <cstdint>

#include "load/LinuxBoot.h"

namespace atag {

inline constexpr std::uint32_t none = 0x00000000;
inline constexpr std::uint32_t core = 0x54410001;
inline constexpr std::uint32_t mem = 0x54410002;
inline constexpr std::uint32_t initrd2 = 0x54420005;
inline constexpr std::uint32_t videolfb = 0x54410008;
inline constexpr std::uint32_t cmdline = 0x54410009;

/// Room for every tag the list can hold: the core, four banks, the longest command
/// line, the initrd, the frame buffer and the end.
inline constexpr std::uint32_t capacityWords = 5 + 4 * 4 + 2 + LinuxBoot::commandLineBytes / 4 + 4 + 8 + 2;

struct Initrd {
    std::uint32_t start;
    std::uint32_t size;
};

/// Writes the list for `boot` into `words`: ATAG_CORE, one ATAG_MEM per bank,
/// ATAG_CMDLINE when there is a command line, ATAG_INITRD2 when `initrd` is set,
/// ATAG_VIDEOLFB and ATAG_NONE. Returns the number of words written.
std::uint32_t build(const LinuxBoot& boot, const Initrd* initrd, std::uint32_t (&words)[capacityWords]);

}  // namespace atag
