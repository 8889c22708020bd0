// Register accesses through a pointer, as the platform's register accessors make
// them: a committed page reaches its frame, a mapped window reaches RAM or the device
// model behind it, and any other host pointer is plain memory. An access into a
// reserved block where nothing is mapped is a fault in the caller and stops the
// program.
#pragma once

#include <cstdint>

#include "sandbox/devices/DeviceBus.h"
#include "sandbox/machine/AddressSpace.h"
#include "sandbox/machine/FramePool.h"

namespace sandbox {

class RegisterAccess {
public:
    RegisterAccess(const AddressSpace& addresses, FramePool& frames, const DeviceBus& bus)
        : addresses(addresses), frames(frames), bus(bus) {}

    /// The value at `pointer`; `width` is 1 or 4 bytes. A window where no RAM and no
    /// device is reads as 0.
    std::uint32_t read(const void* pointer, unsigned width);
    /// Writes `value` at `pointer`; a write to a window where no RAM and no device is
    /// goes nowhere.
    void write(void* pointer, std::uint32_t value, unsigned width);

private:
    const AddressSpace& addresses;
    FramePool& frames;
    const DeviceBus& bus;
};

}  // namespace sandbox
