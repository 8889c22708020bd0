/*
 * Opens COM1 through the platform's serial driver, sets its speed, sends a banner, and narrows the
 * console's UTF-16 buffer into narrowBuffer for byte-wise sending. The handle is kept in
 * processPort, so each later open by any serial console reuses the first successful one until
 * forgetPort clears it. forgetPort only forgets the handle and does not close it.
 */
#include "console/SerialConsole.h"

#include <string_view>

#include "platform/devices.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

platform::Handle processPort = platform::invalidHandle;

// 27 characters and the terminating zero: all 28 bytes go out.
constexpr char banner[] = "\r\n--------TEMBREL--------\r\n";
static_assert(sizeof banner == 28);

}  // namespace

platform::Handle SerialConsole::openPort(std::uint32_t speed) {
    // Returning the cached handle here means a later console's speed is never applied; the first
    // open's settings stand.
    if (processPort != platform::invalidHandle) return processPort;
    platform::Handle port = platform::createFile(u"COM1:", platform::genericRead | platform::genericWrite, 0,
                                                 platform::openExisting, 0);
    if (port == platform::invalidHandle) return platform::invalidHandle;
    platform::SerialSettings settings{};
    if (!platform::getSerialSettings(port, &settings)) {
        platform::closeHandle(port);
        return platform::invalidHandle;
    }
    settings.baudRate = speed;
    if (!platform::setSerialSettings(port, &settings)) {
        platform::closeHandle(port);
        return platform::invalidHandle;
    }
    std::uint32_t written = 0;
    platform::writeFile(port, banner, sizeof banner, &written);
    processPort = port;
    return processPort;
}

void SerialConsole::forgetPort() { processPort = platform::invalidHandle; }

bool SerialConsole::open() {
    // A console that already holds a port skips openPort and goes straight to reporting its
    // settings.
    if (port == platform::invalidHandle) port = openPort(lineSpeed);
    if (port == platform::invalidHandle) {
        printToWindow(u"couldn't open COM1\n");
        return false;
    }
    platform::SerialSettings settings{};
    platform::getSerialSettings(port, &settings);
    printToWindow(u"BaudRate %d, ByteSize %#x, Parity %#x, StopBits %#x\n", settings.baudRate, settings.byteSize,
                  settings.parity, settings.stopBits);
    return true;
}

bool SerialConsole::toNarrow() {
    std::u16string_view text(buffer);
    auto length = static_cast<std::int32_t>(text.size());
    // The first call, with a null buffer and size 0, asks only for the narrowed length; an empty
    // buffer skips the call and yields an empty string.
    std::int32_t bytes = length == 0 ? 0 : platform::wideToNarrow(text.data(), length, nullptr, 0);
    // The +1 leaves room for the terminating zero: 20 narrowed bytes need 21 units.
    if (static_cast<std::uint32_t>(bytes) + 1 > narrowUnits) return false;
    if (bytes > 0 && platform::wideToNarrow(text.data(), length, narrowBuffer, bytes) != bytes) return false;
    narrowBuffer[bytes] = 0;
    return true;
}
