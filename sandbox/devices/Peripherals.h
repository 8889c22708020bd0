// The devices behind the machine's physical register windows: the UART that a
// direct-hardware console and a kernel write to, the memory controller that tells
// the RAM, and on PXA2x0 machines the GPIO block and the LCD controller that the boot
// loader dumps.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sandbox/devices/DeviceModel.h"
#include "sandbox/devices/GpioModel.h"
#include "sandbox/devices/LcdControllerModel.h"
#include "sandbox/machine/MachineProfile.h"

namespace sandbox {

class Peripherals {
public:
    /// The devices of `profile`, in the state the platform left them. What the UART
    /// transmits is kept in `serialOutput` and also handed to `echo`.
    Peripherals(const MachineProfile& profile, SerialSink echo);
    Peripherals(const Peripherals&) = delete;
    Peripherals& operator=(const Peripherals&) = delete;

    /// The register windows, to attach to the machine's device bus.
    const std::vector<DeviceWindow>& windows() const { return all; }

    /// What the UART has transmitted.
    std::string serialOutput;
    /// Null on SA-11x0 machines.
    std::shared_ptr<GpioModel> gpio;
    std::shared_ptr<LcdControllerModel> lcdController;
    std::shared_ptr<DeviceModel> uart;
    std::shared_ptr<DeviceModel> memoryController;

private:
    std::vector<DeviceWindow> all;
};

}  // namespace sandbox
