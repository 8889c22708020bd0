// The way the UART consoles reach their registers. The memory manager of the attempt
// maps them; the boot core hands the consoles this interface over it, so that the
// Console, which the memory manager prints through, does not depend on it in turn.
#pragma once

#include <cstdint>

#include "console/PhysicalWindow.h"

class PhysicalMapper {
public:
    virtual ~PhysicalMapper() = default;

    /// The pointer that corresponds to `physical`, mapped uncached for `length` bytes
    /// with `protect`; null when it cannot be mapped, with the reason printed.
    [[nodiscard]] virtual void* mapPhysical(std::uint32_t physical, std::uint32_t length, std::uint32_t protect) = 0;
    /// Releases the mapping that `pointer` lies in.
    virtual void unmap(void* pointer) = 0;
    /// mapPhysical as a window that unmaps itself when it goes.
    [[nodiscard]] PhysicalWindow mapWindow(std::uint32_t physical, std::uint32_t length, std::uint32_t protect) {
        return {*this, mapPhysical(physical, length, protect)};
    }
};
