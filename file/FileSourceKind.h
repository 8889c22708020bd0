// The kinds of source a kernel directory can name.
#pragma once

#include <cstdint>

namespace fileSource {
inline constexpr std::uint32_t local = 0;
inline constexpr std::uint32_t ufs = 1;
inline constexpr std::uint32_t http = 2;
}  // namespace fileSource
