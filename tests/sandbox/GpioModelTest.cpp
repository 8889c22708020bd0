// The PXA2x0 GPIO block: the pins as the platform left them, and the set, clear and
// edge registers.
#include <gtest/gtest.h>

#include "sandbox/devices/GpioModel.h"

namespace {

// The alternate function a pin must have on a given machine profile when the model is built.
struct PinCase {
    const char* machine;
    std::uint32_t pin;
    std::uint32_t function;
};

TEST(GpioModel, PinsAreOnTheBoardsAlternateFunctions) {
    const PinCase cases[] = {
        {"ws003sh", 96, 3},    {"ws003sh", 98, 3},   {"ws003sh", 100, 3},  // the FFUART of the W-ZERO3
        {"ws003sh", 34, 0},                                               // not the iPAQ's FFUART pins
        {"ipaq-h3900", 34, 1}, {"ipaq-h3900", 39, 2}, {"ipaq-h3900", 96, 0},
        {"ws003sh", 58, 2},    {"ipaq-h3900", 77, 2},                     // LCD data and clocks
        {"ws003sh", 117, 1},   {"ws003sh", 0, 0},                         // I2C; the power button
    };
    for (const PinCase& c : cases) {
        // A new model per case, built from that case's machine profile.
        sandbox::GpioModel gpio(*sandbox::findProfile(c.machine));
        EXPECT_EQ(gpio.function(c.pin), c.function) << c.machine << " pin " << c.pin;
    }
}

// One write at writeOffset, then a read at readOffset, with only the mask bits compared.
struct AccessCase {
    const char* what;
    std::uint32_t writeOffset;
    std::uint32_t value;
    std::uint32_t readOffset;
    std::uint32_t mask;
    std::uint32_t expected;
};

TEST(GpioModel, SetClearAndEdgeRegistersActOnTheLevels) {
    const AccessCase cases[] = {
        {"GPSR0 sets a level", 0x18, 1u << 5, 0x00, 1u << 5, 1u << 5},
        {"GPCR0 clears a level", 0x24, 1u << 0, 0x00, 1u << 0, 0},
        {"GPSR1 acts on bank 1", 0x1C, 1u << 3, 0x04, 1u << 3, 1u << 3},
        {"GPSR3 acts on bank 3, 0x100 above bank 0", 0x118, 1u << 5, 0x100, 1u << 5, 1u << 5},
        {"GPLR is read-only", 0x00, 0xFFFFFFFF, 0x00, 1u << 5, 0},
        {"GPSR reads as 0", 0x18, 0xFFFFFFFF, 0x18, 0xFFFFFFFF, 0},
        {"GPCR reads as 0", 0x24, 0, 0x24, 0xFFFFFFFF, 0},
        {"GEDR: writing 1 clears the edge", 0x48, 1, 0x48, 1, 0},
        {"GEDR: writing 0 keeps it", 0x48, 0, 0x48, 1, 1},
        {"GPDR keeps what is written", 0x0C, 0x12345678, 0x0C, 0xFFFFFFFF, 0x12345678},
    };
    for (const AccessCase& c : cases) {
        // A fresh model per case, so every read starts from the profile's pin state. For example,
        // "GEDR: writing 0 keeps it" expects bit 0 to read 1, so this profile starts with an edge
        // latched on pin 0.
        sandbox::GpioModel gpio(*sandbox::findProfile("ws003sh"));
        // Every access here is a full 4-byte word.
        gpio.writeRegister(c.writeOffset, c.value, 4);
        EXPECT_EQ(gpio.readRegister(c.readOffset, 4) & c.mask, c.expected) << c.what;
    }
}

}  // namespace
