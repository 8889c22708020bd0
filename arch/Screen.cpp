/*
 * Builds a Screen from the platform's live display queries, in width, height and depth order, each
 * cast to 32 bits.
 */
#include "arch/Screen.h"

#include "platform/queries.h"

namespace {

std::uint32_t capability(platform::DisplayCapability which) {
    return static_cast<std::uint32_t>(platform::displayCapability(which));
}

}  // namespace

Screen currentScreen() {
    return {capability(platform::DisplayCapability::width), capability(platform::DisplayCapability::height),
            capability(platform::DisplayCapability::bitsPerPixel)};
}
