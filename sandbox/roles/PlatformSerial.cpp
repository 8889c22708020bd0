// The serial-port part of the devices role.
#include "platform/devices.h"
#include "platform/files.h"
#include "sandbox/devices/SerialPort.h"
#include "sandbox/machine/Machine.h"

namespace {

// The serial-port object behind a handle; an unknown handle or one for another kind of object
// gives null and sets invalid handle.
sandbox::SerialPort* serialPort(platform::Handle handle) {
    auto* port = dynamic_cast<sandbox::SerialPort*>(sandbox::machine().object(handle));
    if (port == nullptr) sandbox::machine().lastError = platform::errorInvalidHandle;
    return port;
}

}  // namespace

namespace platform {

// A null settings pointer fails without setting an error; otherwise the port's own answer decides.
bool getSerialSettings(Handle port, SerialSettings* settings) {
    sandbox::SerialPort* device = serialPort(port);
    return device != nullptr && settings != nullptr && device->getSettings(*settings);
}

bool setSerialSettings(Handle port, const SerialSettings* settings) {
    sandbox::SerialPort* device = serialPort(port);
    return device != nullptr && settings != nullptr && device->setSettings(*settings);
}

}  // namespace platform
