// What a Linux boot takes from the layers above the loader: the machine number, the
// command line, the RAM the memory controller reports and the frame buffer. The boot
// core gathers them and hands them to the zImage loader, which stages them as the
// kernel's tagged list.
#pragma once

#include <array>
#include <cstdint>

struct LinuxBoot {
    struct Bank {
        std::uint32_t start;
        std::uint32_t size;
    };
    struct Framebuffer {
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t depth;
        std::uint32_t lineBytes;
        std::uint32_t address;
    };
    /// The kernel's own limit for its command line, terminator included.
    static constexpr std::uint32_t commandLineBytes = 1024;

    std::uint32_t machineNumber = 0;
    /// The populated RAM, one bank each, in address order; the first bank holds the
    /// kernel, the initrd and the tagged list.
    std::array<Bank, 4> ram{};
    std::uint32_t ramBanks = 0;
    /// Every range must end at or below this: the end of the first bank's RAM, and
    /// on PXA2x0 the end of the 16 MiB window the second-stage loader writes into.
    std::uint32_t rangeLimit = 0;
    char commandLine[commandLineBytes] = {};
    Framebuffer framebuffer{};
};
