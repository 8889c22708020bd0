// The queries role: the machine's version, system information, time zone and display.
#include "platform/queries.h"
#include "sandbox/machine/Machine.h"

namespace platform {

// Copies the machine's version record; only a null record fails.
bool getVersion(VersionRecord* record) {
    if (record == nullptr) return false;
    *record = sandbox::machine().version;
    return true;
}

void getSystemInfo(SystemInfo* info) {
    if (info != nullptr) *info = sandbox::machine().systemInfo;
}

// The time-zone state is returned whether or not a record was given, so a null info pointer still
// learns it.
std::uint32_t getTimeZoneInformation(TimeZoneInfo* info) {
    const sandbox::Machine& m = sandbox::machine();
    if (info != nullptr) *info = m.timeZone;
    return m.timeZoneState;
}

// Both pixels-per-inch queries answer the one displayDpi value; a capability outside the listed
// ones gives 0.
std::int32_t displayCapability(DisplayCapability capability) {
    const sandbox::Machine& m = sandbox::machine();
    switch (capability) {
        case DisplayCapability::width: return m.displayWidth;
        case DisplayCapability::height: return m.displayHeight;
        case DisplayCapability::bitsPerPixel: return m.displayDepth;
        case DisplayCapability::pixelsPerInch:
        case DisplayCapability::pixelsPerInchY: return m.displayDpi;
    }
    return 0;
}

void debugOutput(const char16_t* text) {
    // Text is appended to the debug log without any separator.
    if (text != nullptr) sandbox::machine().traces.debugLog += text;
}

}  // namespace platform
