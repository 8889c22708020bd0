/*
 * Builds the profile's device models and their register windows in their reset state. The memory
 * controller is always built. A StrongARM machine then gets only the SA-11x0 UART, and any other
 * machine gets the PXA2x0 UART, GPIO and LCD controller.
 */
#include "sandbox/devices/Peripherals.h"

#include "sandbox/devices/MemoryControllerModel.h"
#include "sandbox/devices/Pxa2x0UartModel.h"
#include "sandbox/devices/Sa11x0UartModel.h"

namespace sandbox {

Peripherals::Peripherals(const MachineProfile& profile, SerialSink echo) {
    // The sink captures this, so a copied Peripherals would still append to the original's
    // serialOutput.
    SerialSink sink = [this, echo = std::move(echo)](char c) {
        serialOutput += c;
        if (echo) echo(c);
    };
    memoryController = std::make_shared<MemoryControllerModel>(profile);
    all.push_back({MemoryControllerModel::baseOf(profile), MemoryControllerModel::windowBytes, memoryController});
    if (isStrongArm(profile)) {
        uart = std::make_shared<Sa11x0UartModel>(sink);
        all.push_back({Sa11x0UartModel::base, Sa11x0UartModel::windowBytes, uart});
        // Returning here leaves gpio and lcdController null.
        return;
    }
    uart = std::make_shared<Pxa2x0UartModel>(sink);
    gpio = std::make_shared<GpioModel>(profile);
    lcdController = std::make_shared<LcdControllerModel>(profile.displayWidth, profile.displayHeight, profile.displayDepth);
    all.push_back({Pxa2x0UartModel::base, Pxa2x0UartModel::windowBytes, uart});
    all.push_back({GpioModel::base, GpioModel::windowBytes, gpio});
    all.push_back({LcdControllerModel::base, LcdControllerModel::windowBytes, lcdController});
}

}  // namespace sandbox
