// The functions the handheld program imports from winsock.dll, and its records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/wince/Coredll.h"
#include "platform/sockets.h"

namespace wince {

/// fd_set: a count and up to 64 sockets.
struct SocketSet {
    Word count;
    Word sockets[64];
};

/// timeval.
struct WaitTime {
    std::int32_t seconds;
    std::int32_t microseconds;
};

/// hostent, with the aliases the platform's HostEntry leaves out.
struct HostRecord {
    const char* name;
    const char* const* aliases;
    std::int16_t addressType;
    std::int16_t addressLength;
    const char* const* addresses;
};
static_assert(sizeof(HostRecord) == 16);
// WSADATA and sockaddr_in as winsock.dll has them: the platform's records are the same.
static_assert(sizeof(platform::SocketData) == 400 && offsetof(platform::SocketData, maxSockets) == 390);
static_assert(sizeof(platform::SocketAddress) == 8);

}  // namespace wince

#define TEMBREL_IMPORT TEMBREL_DECLARE_IMPORT
#include "host/wince/winsock.inc"
#undef TEMBREL_IMPORT
