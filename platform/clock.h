// Clock role: how much time has passed, for the waits that the boot loader limits.
#pragma once

#include <cstdint>

namespace platform {

/// Milliseconds since the platform started. The count wraps after about 49.7 days,
/// so only the difference of two readings means anything.
std::uint32_t tickCount();

}  // namespace platform
