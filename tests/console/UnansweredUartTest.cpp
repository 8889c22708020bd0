// Hardware consoles whose UART does not answer: the other family's register window on
// a real sandbox machine, and a UART that stops taking characters. None may hold the
// boot; what they cannot send goes to the window.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "boot/ArmBootController.h"
#include "boot/BootController.h"
#include "boot/BootMenu.h"
#include "boot/MemorySlotMapper.h"
#include "console/HardwareConsole.h"
#include "sandbox/devices/DeviceModel.h"
#include "sandbox/devices/Sa11x0UartModel.h"
#include "tests/support/PagePoolTest.h"

namespace {

/// The hardware console a boot for the back end `code` gets, at the Preferences'
/// serial speed.
HardwareConsole* consoleFor(PhysicalMapper& mapper, std::uint32_t code) {
    return ArmBootController::hardwareConsoleFor(code, mapper, BootMenu::instance()->preferences.serialSpeed);
}

struct OtherFamily {
    const char* machine;
    std::uint32_t cpuCode;
    const char* notReady;
};

class TheOtherFamily : public PagePoolTest, public ::testing::WithParamInterface<OtherFamily> {
protected:
    TheOtherFamily() : PagePoolTest(GetParam().machine) {}
    ~TheOtherFamily() override { HardwareConsole::destroyInstance(); }
    MemorySlotMapper mapper{&memoryManager};
};

TEST_P(TheOtherFamily, ConsoleDoesNotOpenAndItsTextGoesToTheWindow) {
    HardwareConsole* console = consoleFor(mapper, GetParam().cpuCode);
    ASSERT_NE(console, nullptr);
    EXPECT_FALSE(console->open());
    EXPECT_NE(takeText().find(GetParam().notReady), std::string::npos);
    console->print(u"kept\n");
    EXPECT_EQ(takeText(), "kept\n");
}

INSTANTIATE_TEST_SUITE_P(UnansweredUart, TheOtherFamily,
                         ::testing::Values(OtherFamily{"jornada720", BootController::pxa270, "UART 0x40100000 not ready.\n"},
                                           OtherFamily{"ws003sh", BootController::sa11x0, "UART 0x80050000 not ready.\n"}));

/// Serial port 3 in place of the machine's: it sends after `busyReads` status reads
/// per character, and takes `room` characters before it never becomes ready again.
class SlowUart : public sandbox::DeviceModel {
public:
    SlowUart(std::uint32_t busyReads, std::uint32_t room) : busyReads(busyReads), room(room) {}
    std::uint32_t readRegister(std::uint32_t offset, unsigned) override {
        if (offset != 0x20) return 0;  // UTSR1
        if (room == 0 || ++reads <= busyReads) return 0x01;  // TBY, FIFO full
        return 0x04;  // TNF
    }
    void writeRegister(std::uint32_t offset, std::uint32_t value, unsigned) override {
        if (offset != 0x14) return;  // UTDR
        sent += static_cast<char>(value);
        reads = 0;
        if (room > 0) --room;
    }
    std::string sent;

private:
    std::uint32_t busyReads;
    std::uint32_t room;
    std::uint32_t reads = 0;
};

class StoppingUart : public PagePoolTest {
protected:
    StoppingUart() : PagePoolTest("jornada720") {}
    ~StoppingUart() override { HardwareConsole::destroyInstance(); }
    MemorySlotMapper mapper{&memoryManager};

    std::shared_ptr<SlowUart> place(std::uint32_t busyReads, std::uint32_t room) {
        auto uart = std::make_shared<SlowUart>(busyReads, room);
        machine.bus.attach({sandbox::Sa11x0UartModel::base, sandbox::Sa11x0UartModel::windowBytes, uart});
        return uart;
    }
};

TEST_F(StoppingUart, ASlowButSteadyUartGetsEveryCharacter) {
    std::shared_ptr<SlowUart> uart = place(10'000, 100);
    HardwareConsole* console = consoleFor(mapper, BootController::sa11x0);
    ASSERT_TRUE(console->open());
    takeText();
    console->print(u"ok\n");
    EXPECT_EQ(uart->sent, "ok\r\n");
    EXPECT_EQ(takeText(), "");
}

TEST_F(StoppingUart, AUartThatStopsHandsTheAttemptToTheWindowOnce) {
    std::shared_ptr<SlowUart> uart = place(0, 3);
    HardwareConsole* console = consoleFor(mapper, BootController::sa11x0);
    ASSERT_TRUE(console->open());
    takeText();
    console->print(u"first line\n");
    console->print(u"second\n");
    EXPECT_EQ(uart->sent, "fir");
    EXPECT_EQ(takeText(), "UART 0x80050000 not ready.\nuse LCD console instead.\nfirst line\nsecond\n");

    std::shared_ptr<SlowUart> working = place(0, 100);  // the next attempt opens it anew
    ASSERT_TRUE(console->open());
    takeText();
    console->print(u"back\n");
    EXPECT_EQ(working->sent, "back\r\n");
    EXPECT_EQ(takeText(), "");
}

}  // namespace
