// The device models in the physical map: which model answers a physical address.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sandbox/devices/DeviceModel.h"

namespace sandbox {

class DeviceBus {
public:
    /// Places a device. A window attached at the base of another replaces it: a test
    /// seam, so that a test can put its own model where the machine has one.
    void attach(DeviceWindow window);
    /// The model whose window holds `physical`, with the offset into it; null when no
    /// device is there.
    DeviceModel* deviceAt(std::uint32_t physical, std::uint32_t& offset) const;
    /// The windows attached, in order.
    const std::vector<DeviceWindow>& windows() const { return all; }

private:
    std::vector<DeviceWindow> all;
};

}  // namespace sandbox
