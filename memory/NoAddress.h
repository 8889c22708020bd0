// The one 32-bit value that stands for "none" where an address or a size is expected:
// no page, range or file the boot loader handles begins at it or is that long.
#pragma once

#include <cstdint>

/// No address (a page not found, a mapping refused, the end of the tag chain, a range
/// filled with zeros rather than copied), and likewise a size that is not known.
inline constexpr std::uint32_t noAddress = 0xFFFFFFFF;
