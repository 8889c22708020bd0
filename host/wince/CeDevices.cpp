// Devices role over coredll.dll: the serial port's settings, device requests, and the
// registers of mapped devices as volatile accesses.
#include "host/wince/CeRecords.h"
#include "platform/devices.h"

namespace platform {
namespace {

wince::Handle native(Handle handle) { return reinterpret_cast<wince::Handle>(handle); }

}  // namespace

bool getSerialSettings(Handle port, SerialSettings* settings) {
    wince::CommSettings dcb{};
    dcb.length = sizeof dcb;
    if (GetCommState(native(port), &dcb) == 0) return false;
    *settings = {dcb.baudRate, dcb.byteSize, dcb.parity, dcb.stopBits};
    return true;
}

bool setSerialSettings(Handle port, const SerialSettings* settings) {
    // The driver's other settings (flow control, special characters) stay as they are.
    wince::CommSettings dcb{};
    dcb.length = sizeof dcb;
    if (GetCommState(native(port), &dcb) == 0) return false;
    dcb.baudRate = settings->baudRate;
    dcb.byteSize = settings->byteSize;
    dcb.parity = settings->parity;
    dcb.stopBits = settings->stopBits;
    return SetCommState(native(port), &dcb) != 0;
}

bool deviceIoControl(Handle device, std::uint32_t code, void* input, std::uint32_t inputSize, void* output,
                     std::uint32_t outputSize, std::uint32_t* returned) {
    return DeviceIoControl(native(device), code, input, inputSize, output, outputSize, returned, nullptr) != 0;
}

std::uint8_t readRegister8(const void* reg) { return *static_cast<const volatile std::uint8_t*>(reg); }

void writeRegister8(void* reg, std::uint8_t value) { *static_cast<volatile std::uint8_t*>(reg) = value; }

std::uint32_t readRegister32(const void* reg) { return *static_cast<const volatile std::uint32_t*>(reg); }

void writeRegister32(void* reg, std::uint32_t value) { *static_cast<volatile std::uint32_t*>(reg) = value; }

}  // namespace platform
