/*
 * Tests for the hardware consoles that ArmBootController::hardwareConsoleFor hands out by
 * processor code. The SA11x0 console opens COM1, which sends a banner, maps its UART, and turns
 * each newline into CR LF. The PXA2x0 console programs its UART registers and GPIO pins itself. A
 * missing port or a failed mapping leaves a console closed, and its messages are dropped. There is
 * one console per process: it is kept across asks within a family and replaced for the other
 * family. Each fixture destroys the instance in its destructor so that no console outlives its
 * test.
 */
#include <gtest/gtest.h>

#include "boot/ArmBootController.h"
#include "boot/BootController.h"
#include "boot/BootMenu.h"
#include "boot/MemorySlotMapper.h"
#include "console/Pxa2x0HardwareConsole.h"
#include "sandbox/devices/Pxa2x0UartModel.h"
#include "sandbox/devices/Sa11x0UartModel.h"
#include "tests/support/PagePoolTest.h"
#include "tests/support/SandboxTest.h"

namespace {

/// The hardware console a boot for the back end `code` gets, at the Preferences'
/// serial speed.
HardwareConsole* consoleFor(PhysicalMapper& mapper, std::uint32_t code) {
    // The speed is read from the Preferences at each ask, so a change made before the next ask
    // reaches the kept console when it is opened again.
    return ArmBootController::hardwareConsoleFor(code, mapper, BootMenu::instance()->preferences.serialSpeed);
}

// Built with an explicit length of 28 so that the trailing NUL, which the serial line receives
// too, stays in the expected text.
const std::string banner("\r\n--------TEMBREL--------\r\n\0", 28);

class Sa11x0Console : public PagePoolTest {
protected:
    Sa11x0Console() : PagePoolTest("jornada720") {}
    ~Sa11x0Console() override { HardwareConsole::destroyInstance(); }
    // The mapper holds the address of the fixture's memoryManager pointer, so it sees the deletion
    // and reset done in the destruction-order test.
    MemorySlotMapper mapper{&memoryManager};
};

TEST_F(Sa11x0Console, BannerThenEveryMessageWithCarriageReturns) {
    HardwareConsole* console = consoleFor(mapper, BootController::sa11x0);
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->consoleType(), Console::serialConsole);
    ASSERT_TRUE(console->open());
    EXPECT_EQ(takeText(), "BaudRate 19200, ByteSize 0x8, Parity 0, StopBits 0\n");
    console->print(u"one\ntwo %d\n", 2);
    EXPECT_EQ(machine.serialLine.transcript(), banner + "one\r\ntwo 2\r\n");
    EXPECT_TRUE(consolePage.text.empty()) << "serial messages do not reach the window";
    // A second ask for the same code returns the same pointer and does not build a new console.
    EXPECT_EQ(consoleFor(mapper, BootController::sa11x0), console) << "one console per process";
}

TEST_F(Sa11x0Console, WithoutCom1ItDoesNotOpen) {
    machine.faults.serialPort.missing = true;
    HardwareConsole* console = consoleFor(mapper, BootController::sa11x0);
    EXPECT_FALSE(console->open());
    EXPECT_EQ(takeText(), "couldn't open COM1\n");
}

TEST_F(Sa11x0Console, FailedMappingDoesNotOpen) {
    machine.faults.mapFails = true;
    HardwareConsole* console = consoleFor(mapper, BootController::sa11x0);
    EXPECT_FALSE(console->open());
    EXPECT_NE(takeText().find("can't map physical address 0x80050000\n"), std::string::npos);
    console->print(u"dropped\n");
    // COM1 still opened and sent its banner before the mapping failed; the message printed on the
    // closed console adds nothing to the line.
    EXPECT_EQ(machine.serialLine.transcript(), banner);
}

TEST_F(Sa11x0Console, DestroyedAfterTheMemoryManagerLeavesItAlone) {
    HardwareConsole* console = consoleFor(mapper, BootController::sa11x0);
    ASSERT_TRUE(console->open());
    delete memoryManager;  // the controller's destruction order: the manager goes first
    memoryManager = nullptr;
    HardwareConsole::destroyInstance();  // must not reach the deleted manager (ASan)
}

TEST_F(Sa11x0Console, ReopeningReleasesTheEarlierMapping) {
    HardwareConsole* console = consoleFor(mapper, BootController::sa11x0);
    std::size_t blocks = machine.addressSpace.blockCount();
    ASSERT_TRUE(console->open());
    ASSERT_TRUE(console->open());
    ASSERT_TRUE(console->open());
    // Three opens leave only one more block than before, so each reopen released the mapping of
    // the one before it.
    EXPECT_EQ(machine.addressSpace.blockCount(), blocks + 1);
}

class HardwareConsoleChoice : public SandboxTest {
protected:
    ~HardwareConsoleChoice() override { HardwareConsole::destroyInstance(); }
    MemoryManager* none = nullptr;
    // A mapper over a null manager: consoles got through it are never opened here, because only
    // the choice of console is under test.
    MemorySlotMapper noMapper{&none};
};

TEST_F(HardwareConsoleChoice, OtherProcessorsHaveNoneAndTheNextAskTriesAgain) {
    // A code that is not one of the back ends yields null, and the next ask for sa11x0 still
    // builds a console, so the null result was not kept.
    EXPECT_EQ(consoleFor(noMapper, 0x0C000000), nullptr);
    EXPECT_NE(consoleFor(noMapper, BootController::sa11x0), nullptr);
}

TEST_F(HardwareConsoleChoice, KeptForItsFamilyReplacedForTheOther) {
    HardwareConsole* pxa = consoleFor(noMapper, BootController::pxa250);
    ASSERT_NE(pxa, nullptr);
    EXPECT_EQ(consoleFor(noMapper, BootController::pxa270), pxa);
    Console::setInstance(pxa);  // as an earlier attempt leaves it
    HardwareConsole* sa = consoleFor(noMapper, BootController::sa11x0);
    ASSERT_NE(sa, nullptr);
    EXPECT_EQ(consoleFor(noMapper, BootController::sa11x0), sa);
    // The replaced console is gone; the process-wide one must not be left pointing at it.
    EXPECT_EQ(Console::instance(), Console::window());
}

class Pxa2x0Console : public PagePoolTest {
protected:
    Pxa2x0Console() : PagePoolTest("ws003sh") {}
    // Casts the machine's UART to the PXA2x0 model, which is the one the ws003sh profile gives.
    sandbox::Pxa2x0UartModel& uart() { return static_cast<sandbox::Pxa2x0UartModel&>(*machine.peripherals.uart); }
    ~Pxa2x0Console() override { HardwareConsole::destroyInstance(); }
    MemorySlotMapper mapper{&memoryManager};
};

TEST_F(Pxa2x0Console, ProgramsTheUartForTheChosenSpeed) {
    // Pairs of speed and the divisor expected for it; the divisor halves as the speed doubles
    // (19200 gives 48, 38400 gives 24), and 4800 is expected to get 96, the same as 9600.
    const std::pair<std::uint32_t, std::uint8_t> speeds[] = {
        {19200, 48}, {38400, 24}, {57600, 16}, {115200, 8}, {9600, 96}, {4800, 96}};
    HardwareConsole* console = consoleFor(mapper, BootController::pxa270);
    ASSERT_NE(console, nullptr);
    for (const auto& [speed, divisor] : speeds) {
        BootMenu::instance()->preferences.serialSpeed = speed;
        // Each open on the kept console reprograms the UART at the current speed.
        ASSERT_EQ(consoleFor(mapper, BootController::pxa270), console);
        ASSERT_TRUE(console->open());
        EXPECT_EQ(uart().divisorValue(), divisor) << speed;
        EXPECT_EQ(uart().registerValue(0x0C), 0x03u);  // LCR: 8N1, latch closed
        EXPECT_EQ(uart().registerValue(0x10), 0x03u);  // MCR
        EXPECT_EQ(uart().registerValue(0x08), 0x00u);  // FCR: FIFOs off
        EXPECT_EQ(uart().registerValue(0x04), 0x40u);  // IER: unit enabled
    }
    // No banner appears, because the PXA2x0 console never opens COM1; its UART output still
    // reaches the serial line model, as the print below shows.
    EXPECT_TRUE(machine.serialLine.transcript().empty()) << "the PXA2x0 console does not use COM1";
    console->print(u"hello\n");
    EXPECT_EQ(machine.serialLine.transcript(), "hello\r\n");
}

TEST_F(Pxa2x0Console, RoutesTheFfuartPinsKeepingTheOthers) {
    sandbox::GpioModel& gpio = *machine.peripherals.gpio;
    gpio.writeRegister(0x6C, 0xA5000F0A, 4);  // GAFR3_L: other pins' functions set, bits 7-4 clear
    HardwareConsole* console = consoleFor(mapper, BootController::pxa250);
    ASSERT_TRUE(console->open());
    // Bits 7-4 go from 0x0 to 0xF (0x0A becomes 0xFA) and every other bit is kept, so pins 98 and
    // 99 get function 3.
    EXPECT_EQ(gpio.readRegister(0x6C, 4), 0xA5000FFAu);
    EXPECT_EQ(gpio.function(98), 3u);
    EXPECT_EQ(gpio.function(99), 3u);
}

TEST_F(Pxa2x0Console, UnmappableGpioLeavesItClosed) {
    machine.faults.mapFails = true;
    HardwareConsole* console = consoleFor(mapper, BootController::pxa270);
    EXPECT_FALSE(console->open());
    console->print(u"dropped\n");
    // With the GPIO unmappable the console stays closed, and its print sends nothing to the line.
    EXPECT_TRUE(machine.serialLine.transcript().empty());
}

}  // namespace
