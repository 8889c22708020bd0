// A device whose registers a mapped register window reaches, and the window that
// places it in the physical map.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace sandbox {

/// The register side of a simulated peripheral (a UART, the GPIO block, the LCD
/// controller). Register accessors on a pointer into a mapped window of the device
/// land here with the offset from the device's physical base. Test seam too: a test
/// puts a model of its own on the machine's bus (DeviceBus::attach) to record or
/// script register accesses.
class DeviceModel {
public:
    virtual ~DeviceModel() = default;
    /// The register at `offset`; `width` is 1 or 4 bytes.
    virtual std::uint32_t readRegister(std::uint32_t offset, unsigned width) = 0;
    virtual void writeRegister(std::uint32_t offset, std::uint32_t value, unsigned width) = 0;
};

/// A device's place in the physical map: accesses to [base, base + size) reach
/// `model` with the offset from `base`.
struct DeviceWindow {
    std::uint32_t base;
    std::uint32_t size;
    std::shared_ptr<DeviceModel> model;

    /// True when `physical` lies in the window.
    bool contains(std::uint32_t physical) const { return physical >= base && physical - base < size; }
};

/// Where a UART's transmitted bytes go.
using SerialSink = std::function<void(char)>;

}  // namespace sandbox
