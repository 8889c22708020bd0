/*
 * Picks the frame-buffer row for the chosen platform and turns its depth into a type code for the
 * kernel, falling back on the live screen.
 */
#include "boot/DisplayDescription.h"

#include "arch/Screen.h"

DisplayDescription::DisplayDescription(std::uint32_t cpuCode, std::uint32_t machineCode)
    : platform_{cpuCode, machineCode} {
    Screen screen = currentScreen();
    const FramebufferEntry* remembered = nullptr;
    // A matching row of the screen's depth wins at once; otherwise the last matching row is kept,
    // and with none the screen's own size and depth are used, with zero line bytes and address.
    for (const FramebufferEntry* row = framebufferTable; row->pattern.cpuCode != 0; ++row) {
        if (!matchPlatform(platform_, row->pattern)) continue;
        if (row->depth == screen.depth) {
            entry_ = row;
            return;
        }
        remembered = row;
    }
    if (remembered != nullptr) {
        entry_ = remembered;
        return;
    }
    own_ = FramebufferEntry{platform_, screen.depth, screen.width, screen.height, 0, 0};
}

std::uint32_t framebufferType(const DisplayDescription& display, bool reverseVideo) {
    switch (display.depth()) {
        case 4: return reverseVideo ? 8 : 10;
        case 8: return reverseVideo ? 4 : 3;
        case 16: return reverseVideo ? 6 : 5;
        default: return reverseVideo ? 0 : 2;
    }
}
