/*
 * Holds the device windows in attach order and answers each physical address with the first window
 * in that order that contains it.
 */
#include "sandbox/devices/DeviceBus.h"

namespace sandbox {

void DeviceBus::attach(DeviceWindow window) {
    // Only a window with an equal base is replaced; an overlapping window at another base stays,
    // and it wins if it was attached earlier.
    std::erase_if(all, [base = window.base](const DeviceWindow& w) { return w.base == base; });
    all.push_back(std::move(window));
}

DeviceModel* DeviceBus::deviceAt(std::uint32_t physical, std::uint32_t& offset) const {
    for (const DeviceWindow& window : all) {
        if (window.contains(physical)) {
            offset = physical - window.base;
            return window.model.get();
        }
    }
    return nullptr;
}

}  // namespace sandbox
