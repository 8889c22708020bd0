// The memory controller's registers. Only MDCNFG is modelled: it configures the DRAM
// banks as the machine has them populated.
#pragma once

#include <cstdint>

#include "sandbox/devices/RegisterFileModel.h"
#include "sandbox/machine/MachineProfile.h"

namespace sandbox {

class MemoryControllerModel : public RegisterFileModel {
public:
    static constexpr std::uint32_t sa11x0Base = 0xA0000000;
    static constexpr std::uint32_t pxa2x0Base = 0x48000000;
    static constexpr std::uint32_t windowBytes = 0x1000;

    /// The controller as the platform configured it for `profile`'s RAM.
    explicit MemoryControllerModel(const MachineProfile& profile);

    static std::uint32_t baseOf(const MachineProfile& profile) {
        return isStrongArm(profile) ? sa11x0Base : pxa2x0Base;
    }
};

}  // namespace sandbox
