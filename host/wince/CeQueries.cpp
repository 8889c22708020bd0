// Queries and clock roles over coredll.dll.
#include "host/wince/CeRecords.h"
#include "platform/clock.h"
#include "platform/queries.h"

namespace platform {

// Milliseconds since start as a 32-bit count, wrapping to 0 after about 49.7 days.
std::uint32_t tickCount() { return GetTickCount(); }

bool getVersion(VersionRecord* record) {
    wince::VersionInfo info{};
    // The size field must be set before the call; it tells the system which record it fills.
    info.size = sizeof info;
    if (GetVersionExW(&info) == 0) return false;
    record->majorVersion = info.majorVersion;
    record->minorVersion = info.minorVersion;
    record->buildNumber = info.buildNumber;
    record->platformId = info.platformId;
    return true;
}

void getSystemInfo(SystemInfo* info) {
    wince::SystemRecord record{};
    GetSystemInfo(&record);
    *info = {record.processorArchitecture, record.processorLevel,         record.processorRevision,
             record.pageSize,              record.allocationGranularity, record.processorType};
}

std::uint32_t getTimeZoneInformation(TimeZoneInfo* info) {
    wince::TimeZoneRecord record{};
    // The result, which names the kind of time zone in effect, is passed back as is; the biases
    // are copied whatever it says.
    std::uint32_t result = GetTimeZoneInformation(&record);
    *info = {record.bias, record.standardBias, record.daylightBias};
    return result;
}

std::int32_t displayCapability(DisplayCapability capability) {
    wince::Handle screen = GetDC(nullptr);
    // Without a screen device context the capability reads as 0; the context is released right
    // after the one query.
    if (screen == nullptr) return 0;
    std::int32_t value = GetDeviceCaps(screen, static_cast<std::int32_t>(capability));
    ReleaseDC(nullptr, screen);
    return value;
}

void debugOutput(const char16_t* text) { OutputDebugStringW(text); }

}  // namespace platform
