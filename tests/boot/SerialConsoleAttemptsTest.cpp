// Serial-console attempts that follow one another in one run, with the real controller
// and consoles on a sandbox HP Jornada 720: what a failed second attempt says, and a
// platform corrected between two attempts; on a W-ZERO3, the speed each attempt sets.
#include <gtest/gtest.h>

#include "boot/BootController.h"
#include "boot/BootMenu.h"
#include "console/Console.h"
#include "sandbox/devices/Pxa2x0UartModel.h"
#include "tests/support/SandboxTest.h"

namespace {

constexpr std::uint32_t sa1110 = 0x0C108000, jornada720 = 0x02C20201;
constexpr std::uint32_t pxa270 = 0x0C208000, ws003sh = 0x01040100;

class SerialConsoleAttempts : public SandboxTest {
protected:
    explicit SerialConsoleAttempts(std::string_view machineKey = "jornada720") : SandboxTest(machineKey) {
        attachWindow();
        addStorageCard("Storage Card");
        controller = BootController::instance();
        BootMenu::instance()->preferences.serialConsole = 1;
    }

    /// setup() and create() for the platform (`cpu`, `machine`); the Console text they
    /// printed to the window.
    std::string attempt(std::uint32_t cpu, std::uint32_t machineCode) {
        consolePage.text.clear();
        BootMenu::instance()->preferences.cpuCode = cpu;
        BootMenu::instance()->preferences.machineCode = machineCode;
        EXPECT_TRUE(controller->setup());
        EXPECT_TRUE(controller->create());
        return utf8(consolePage.text);
    }

    BootController* controller;
};

TEST_F(SerialConsoleAttempts, ASecondAttemptSaysWhyItsUartCannotBeMapped) {
    attempt(sa1110, jornada720);
    ASSERT_EQ(Console::instance()->consoleType(), Console::serialConsole);
    machine.faults.mapFails = true;
    std::string window = attempt(sa1110, jornada720);
    EXPECT_NE(window.find("can't map physical address 0x80050000\nuse LCD console instead.\n"), std::string::npos)
        << window;
    EXPECT_EQ(Console::instance()->consoleType(), Console::windowConsole);
}

TEST_F(SerialConsoleAttempts, APlatformCorrectedBetweenAttemptsGetsItsSerialConsole) {
    // A fresh card preselects a W-ZERO3: its UART is not on this machine.
    std::string window = attempt(pxa270, ws003sh);
    EXPECT_NE(window.find("UART 0x40100000 not ready.\nuse LCD console instead.\n"), std::string::npos) << window;
    EXPECT_EQ(Console::instance()->consoleType(), Console::windowConsole);

    attempt(sa1110, jornada720);
    EXPECT_EQ(Console::instance()->consoleType(), Console::serialConsole);
    Console::instance()->print(u"on the line\n");
    EXPECT_NE(machine.serialLine.transcript().find("on the line\r\n"), std::string::npos);
}

class PxaSerialConsoleAttempts : public SerialConsoleAttempts {
protected:
    PxaSerialConsoleAttempts() : SerialConsoleAttempts("ws003sh") {}
    std::uint32_t divisor() { return static_cast<sandbox::Pxa2x0UartModel&>(*machine.peripherals.uart).divisorValue(); }
};

TEST_F(PxaSerialConsoleAttempts, EachAttemptProgramsTheUartForItsPreferencesSpeed) {
    BootMenu::instance()->preferences.serialSpeed = 115200;
    attempt(pxa270, ws003sh);
    ASSERT_EQ(Console::instance()->consoleType(), Console::serialConsole);
    EXPECT_EQ(divisor(), 8u);
    // The next attempt keeps the console and takes the speed chosen since.
    BootMenu::instance()->preferences.serialSpeed = 38400;
    attempt(pxa270, ws003sh);
    EXPECT_EQ(divisor(), 24u);
}

}  // namespace
