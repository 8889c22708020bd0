/*
 * Tests for SerialConsole's shared COM1 port and its message limit. openPort opens the port once
 * per process at the first speed asked for and sends the banner once. A failed open closes any
 * handle it made, so a later call tries again. open() reports the port settings on the window. A
 * message whose narrowed text is 256 bytes or more in the code page is dropped whole. LineConsole
 * sends the narrowed buffer to the sandbox serial line, as a hardware console would.
 */
#include <gtest/gtest.h>

#include "console/SerialConsole.h"
#include "tests/support/SandboxTest.h"

namespace {

const std::string banner("\r\n--------TEMBREL--------\r\n\0", 28);

/// A serial console whose output path is the machine's serial line, as a hardware
/// console's would be.
class LineConsole : public SerialConsole {
public:
    LineConsole() : SerialConsole(19200) {}
    using SerialConsole::toNarrow;
    const char* narrow() const { return narrowBuffer; }

protected:
    void emit() override {
        // A line is sent only when toNarrow succeeds; the 256-byte test shows that a message it
        // rejects sends nothing.
        if (toNarrow()) sandbox::machine().serialLine.send(narrowBuffer);
    }
};

class SerialConsoleTest : public SandboxTest {};

TEST_F(SerialConsoleTest, PortOpensAtTheChosenSpeedWithOneBanner) {
    platform::Handle first = SerialConsole::openPort(57600);
    ASSERT_NE(first, platform::invalidHandle);
    // The second call returns the open handle, so its 9600 is ignored and the port stays at 57600.
    EXPECT_EQ(SerialConsole::openPort(9600), first);
    EXPECT_EQ(machine.serialLine.transcript(), banner);
    EXPECT_EQ(machine.serialPort.settings.baudRate, 57600u);
    EXPECT_EQ(machine.serialPort.settings.byteSize, 8);  // left as the driver had it
}

TEST_F(SerialConsoleTest, FailedOpenLeavesNoHandleAndTriesAgainLater) {
    struct Fault {
        const char* what;
        // A pointer to member lets one loop set each fault flag in turn on the same faults object.
        bool sandbox::SerialPortFaults::*flag;
    };
    const Fault faults[] = {{"missing", &sandbox::SerialPortFaults::missing},
                            {"settings unreadable", &sandbox::SerialPortFaults::settingsUnreadable},
                            {"settings refused", &sandbox::SerialPortFaults::settingsRefused}};
    for (const Fault& fault : faults) {
        machine.faults.serialPort.*fault.flag = true;
        EXPECT_EQ(SerialConsole::openPort(19200), platform::invalidHandle) << fault.what;
        EXPECT_TRUE(machine.handles.empty()) << fault.what << ": a half-opened handle stayed open";
        EXPECT_TRUE(machine.serialLine.transcript().empty()) << fault.what;
        // Each flag is cleared before the next one is set, so each fault is tried alone and the
        // final open can succeed.
        machine.faults.serialPort.*fault.flag = false;
    }
    EXPECT_NE(SerialConsole::openPort(19200), platform::invalidHandle);
    EXPECT_EQ(machine.serialLine.transcript(), banner);
}

TEST_F(SerialConsoleTest, OpenReportsThePortSettingsOnTheWindow) {
    attachWindow();
    LineConsole console;
    ASSERT_TRUE(console.open());
    EXPECT_EQ(utf8(consolePage.text), "BaudRate 19200, ByteSize 0x8, Parity 0, StopBits 0\n");
    EXPECT_EQ(machine.serialLine.transcript(), banner);

    machine.faults.serialPort.missing = true;
    // Forgets the cached handle so that the next open really tries the missing port.
    SerialConsole::forgetPort();
    LineConsole unplugged;
    consolePage.text.clear();
    EXPECT_FALSE(unplugged.open());
    EXPECT_EQ(utf8(consolePage.text), "couldn't open COM1\n");
}

TEST_F(SerialConsoleTest, MessagesOf256BytesOrMoreAreDroppedWhole) {
    LineConsole console;
    console.print(u"%s", std::u16string(255, u'x').c_str());
    EXPECT_EQ(machine.serialLine.transcript(), std::string(255, 'x'));
    // At 256 characters the whole message is dropped, not cut to 255, so the transcript is
    // unchanged.
    console.print(u"%s", std::u16string(256, u'y').c_str());
    EXPECT_EQ(machine.serialLine.transcript(), std::string(255, 'x'));
}

class SerialConsoleJapanese : public SandboxTest {
protected:
    // In this profile's code page each katakana character narrows to two bytes, so the limit
    // counts bytes and not characters.
    SerialConsoleJapanese() : SandboxTest("ws003sh") {}
};

TEST_F(SerialConsoleJapanese, TheLimitCountsBytesOfTheCodePage) {
    LineConsole console;
    console.print(u"%s", std::u16string(127, u'\u30AB').c_str());  // 254 bytes
    EXPECT_EQ(machine.serialLine.transcript().size(), 254u);
    console.print(u"%s", std::u16string(128, u'\u30AB').c_str());  // 256 bytes
    EXPECT_EQ(machine.serialLine.transcript().size(), 254u);
}

}  // namespace
