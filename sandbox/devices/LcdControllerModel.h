// The PXA2x0 LCD controller's registers, as the platform left them: enabled, driving
// an active panel of the machine's display geometry and depth.
#pragma once

#include <cstdint>

#include "sandbox/devices/RegisterFileModel.h"

namespace sandbox {

class LcdControllerModel : public RegisterFileModel {
public:
    static constexpr std::uint32_t base = 0x44000000;
    static constexpr std::uint32_t windowBytes = 0x1000;

    LcdControllerModel(std::int32_t width, std::int32_t height, std::int32_t depth);
};

}  // namespace sandbox
