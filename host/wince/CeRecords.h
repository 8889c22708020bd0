// The records coredll.dll fills, as Windows CE lays them out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/wince/Coredll.h"

namespace wince {

/// DCB: the serial port's settings.
struct CommSettings {
    Word length;
    Word baudRate;
    Word flags;
    std::uint16_t reserved;
    std::uint16_t xonLimit;
    std::uint16_t xoffLimit;
    std::uint8_t byteSize;
    std::uint8_t parity;
    std::uint8_t stopBits;
    char xonChar, xoffChar, errorChar, eofChar, eventChar;
    std::uint16_t reserved1;
};
static_assert(sizeof(CommSettings) == 28);

/// WIN32_FIND_DATAW; Windows CE's has an object identifier and no short name.
struct FindRecord {
    Word attributes;
    Word times[6];
    Word sizeHigh;
    Word sizeLow;
    Word objectId;
    char16_t name[260];
};
static_assert(sizeof(FindRecord) == 560);

/// OSVERSIONINFOW.
struct VersionInfo {
    Word size;
    Word majorVersion;
    Word minorVersion;
    Word buildNumber;
    Word platformId;
    char16_t servicePack[128];
};
static_assert(sizeof(VersionInfo) == 276);

/// SYSTEM_INFO.
struct SystemRecord {
    std::uint16_t processorArchitecture;
    std::uint16_t reserved;
    Word pageSize;
    void* minimumAddress;
    void* maximumAddress;
    Word activeProcessors;
    Word processorCount;
    Word processorType;
    Word allocationGranularity;
    std::uint16_t processorLevel;
    std::uint16_t processorRevision;
};
static_assert(sizeof(SystemRecord) == 36);

/// TIME_ZONE_INFORMATION.
struct TimeZoneRecord {
    std::int32_t bias;
    char16_t standardName[32];
    std::uint16_t standardDate[8];
    std::int32_t standardBias;
    char16_t daylightName[32];
    std::uint16_t daylightDate[8];
    std::int32_t daylightBias;
};
static_assert(sizeof(TimeZoneRecord) == 172);

}  // namespace wince
