// The display the platform reports now, whatever the platform table says of it.
#pragma once

#include <cstdint>

struct Screen {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t depth;
};

Screen currentScreen();
