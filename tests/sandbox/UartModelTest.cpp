// The UART models: what each transmits, and what its status registers say.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sandbox/devices/Pxa2x0UartModel.h"
#include "sandbox/devices/Sa11x0UartModel.h"

namespace {

// One register write: an offset into the model's registers and the value, always written 4 bytes
// wide here.
struct Write {
    std::uint32_t offset;
    std::uint32_t value;
};

struct TransmitCase {
    const char* what;
    bool pxa2x0;
    std::vector<Write> writes;
    std::string transmitted;
};

// Builds either model with a sink that appends each transmitted character to `out`. The sink holds
// `out` by reference, so `out` must outlive the model.
std::unique_ptr<sandbox::DeviceModel> uart(bool pxa2x0, std::string& out) {
    sandbox::SerialSink sink = [&out](char c) { out += c; };
    if (pxa2x0) return std::make_unique<sandbox::Pxa2x0UartModel>(sink);
    return std::make_unique<sandbox::Sa11x0UartModel>(sink);
}

// SA-11x0 sends what is written to 0x14 only while bit 0x02 of 0x0C is set, and only the low byte:
// 0x1234 sends 0x34, "4". PXA2x0 sends writes to 0x00 only once bit 0x40 of 0x04 is set. While
// 0x0C holds bit 0x80, those writes go to the divisor latch instead, so only "y" goes out.
TEST(UartModel, TransmitsOnlyWhileTheTransmitterIsOn) {
    const TransmitCase cases[] = {
        {"SA-11x0, transmitter off", false, {{0x14, 'a'}}, ""},
        {"SA-11x0, UTCR3 TXE on", false, {{0x0C, 0x02}, {0x14, 'a'}, {0x14, 'b'}}, "ab"},
        {"SA-11x0, TXE off again", false, {{0x0C, 0x02}, {0x14, 'a'}, {0x0C, 0x00}, {0x14, 'b'}}, "a"},
        {"SA-11x0, only the low byte", false, {{0x0C, 0x03}, {0x14, 0x1234}}, "4"},
        {"PXA2x0, unit off", true, {{0x00, 'a'}}, ""},
        {"PXA2x0, IER UUE on", true, {{0x04, 0x40}, {0x00, 'x'}, {0x00, 'y'}}, "xy"},
        {"PXA2x0, divisor latch takes the bytes", true, {{0x04, 0x40}, {0x0C, 0x83}, {0x00, 'x'}, {0x0C, 0x03}, {0x00, 'y'}},
         "y"},
    };
    for (const TransmitCase& c : cases) {
        std::string out;
        std::unique_ptr<sandbox::DeviceModel> model = uart(c.pxa2x0, out);
        for (const Write& w : c.writes) model->writeRegister(w.offset, w.value, 4);
        EXPECT_EQ(out, c.transmitted) << c.what;
    }
}

struct ReadCase {
    const char* what;
    bool pxa2x0;
    std::uint32_t offset;
    std::uint32_t value;
};

// On a fresh model the status registers read as fixed values, and the data registers read 0
// because nothing is ever received.
TEST(UartModel, StatusSaysTheTransmitterIsReadyAndNothingArrives) {
    const ReadCase cases[] = {
        {"SA-11x0 UTSR0: TFS", false, 0x1C, 0x01},
        {"SA-11x0 UTSR1: TNF", false, 0x20, 0x04},
        {"SA-11x0 UTDR: nothing received", false, 0x14, 0x00},
        {"PXA2x0 LSR: TDRQ and TEMT", true, 0x14, 0x60},
        {"PXA2x0 RBR: nothing received", true, 0x00, 0x00},
    };
    for (const ReadCase& c : cases) {
        std::string out;
        std::unique_ptr<sandbox::DeviceModel> model = uart(c.pxa2x0, out);
        EXPECT_EQ(model->readRegister(c.offset, 4), c.value) << c.what;
    }
}

// With bit 0x80 set in 0x0C, offsets 0x00 and 0x04 hold the divisor bytes, and DLL 8 with DLH 0
// gives 8. Clearing that bit leaves 0x0C reading 0x03. Nothing is sent, because the byte went to
// the latch and the unit was never switched on.
TEST(UartModel, Pxa2x0KeepsTheDivisorAndTheLineSettings) {
    std::string out;
    sandbox::Pxa2x0UartModel model([&out](char c) { out += c; });
    model.writeRegister(0x0C, 0x83, 4);  // LCR: DLAB, 8 bits
    model.writeRegister(0x00, 0x08, 4);  // DLL
    model.writeRegister(0x04, 0x00, 4);  // DLH
    EXPECT_EQ(model.divisorValue(), 8u);
    EXPECT_EQ(model.readRegister(0x00, 4), 0x08u);
    EXPECT_EQ(model.readRegister(0x04, 4), 0x00u);
    model.writeRegister(0x0C, 0x03, 4);
    EXPECT_EQ(model.registerValue(0x0C), 0x03u);
    EXPECT_TRUE(out.empty());
}

}  // namespace
