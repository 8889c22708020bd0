// A device whose registers keep what is written and read it back, and nothing more:
// the controllers the platform set up before the boot loader runs.
#pragma once

#include <cstdint>

#include "sandbox/devices/DeviceModel.h"
#include "sandbox/devices/RegisterFile.h"

namespace sandbox {

class RegisterFileModel : public DeviceModel {
public:
    std::uint32_t readRegister(std::uint32_t offset, unsigned width) override { return registers.read(offset, width); }
    void writeRegister(std::uint32_t offset, std::uint32_t value, unsigned width) override {
        registers.write(offset, value, width);
    }

protected:
    RegisterFile registers;
};

}  // namespace sandbox
