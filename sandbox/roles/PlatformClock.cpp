// The clock role over the host's steady clock.
#include <chrono>

#include "platform/clock.h"

namespace platform {

std::uint32_t tickCount() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    // Kept to 32 bits as the handheld's count is, wrap included.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace platform
