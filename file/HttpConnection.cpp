#include "file/HttpConnection.h"

#include <algorithm>

#include "console/Console.h"
#include "platform/clock.h"
#include "platform/errors.h"

namespace {
// The most one receive is asked for, so that the count fits its signed result.
constexpr std::uint32_t largestReceive = 0x40000000;
}  // namespace

HttpConnection::HttpConnection(const platform::SocketAddress& server, Console** console, std::int32_t debugLevel,
                               HttpPace pace)
    : server(server),
      socket(platform::openSocket(platform::addressFamilyInet, platform::socketStream, 0)),
      console(console),
      debugLevel(debugLevel),
      pace(pace) {}

HttpConnection::~HttpConnection() {
    if (opened()) platform::closeSocket(socket);
}

void HttpConnection::reportFailure(const char16_t* operation) {
    std::int32_t cause = platform::socketLastError();
    if (cause == platform::errorTimedOut) {
        (*console)->print(u"%s timed out.\n", operation);
    } else {
        (*console)->print(u"%s failed. cause=%d%s\n", operation, cause, platform::errorNote(cause));
    }
}

bool HttpConnection::connect() {
    if (platform::connectSocket(socket, &server) == 0) return true;
    reportFailure(u"connect");
    return false;
}

bool HttpConnection::send(const char* data, std::uint32_t length) {
    while (length > 0) {
        std::int32_t sent = platform::sendSocket(socket, data, static_cast<std::int32_t>(length), 0);
        if (sent <= 0) {
            reportFailure(u"send");
            return false;
        }
        data += sent;
        length -= static_cast<std::uint32_t>(sent);
    }
    return true;
}

std::uint32_t HttpConnection::receive(char* buffer, std::uint32_t wanted, std::uint32_t enough) {
    if (!windowOpen) {
        windowOpen = true;
        windowStart = platform::tickCount();
    }
    std::uint32_t total = 0;
    while (total < enough) {
        if (!awaitData()) {
            receiveFailed = true;
            break;
        }
        std::uint32_t room = std::min(wanted - total, largestReceive);
        std::int32_t received = platform::receiveSocket(socket, buffer + total, static_cast<std::int32_t>(room), 0);
        if (received < 0) {
            receiveFailed = true;
            reportFailure(u"receive");
            break;
        }
        total += static_cast<std::uint32_t>(received);
        if (debugLevel > 2) (*console)->print(u"size %d readed %d byte(+%d)\n", wanted, total, received);
        if (received == 0) break;
        windowBytes += static_cast<std::uint32_t>(received);
    }
    if (debugLevel > 1) (*console)->print(u"total read %d byte\n", total);
    return total;
}

// Each receive gives up after the platform's network time-out, but a server that
// sends a byte now and then starts that wait afresh every time and would hold the
// boot for ever. So a reply must also keep a pace: from the connection's first
// receive on, every window of pace.windowSeconds must bring pace.leastBytes, far
// less than any sound link carries (the boot's 1 KiB in 30 s is 34 byte/s). The wait
// for data ends with its window, so a window is judged by the clock when it ends, not
// when the server next chooses to send: one that brings too little fails the reply
// then, whatever comes after it.
bool HttpConnection::awaitData() {
    std::uint64_t window = std::max<std::uint64_t>(std::uint64_t{pace.windowSeconds} * 1000, 1);
    for (;;) {
        std::uint32_t elapsed = platform::tickCount() - windowStart;
        if (elapsed >= window) {
            if (windowBytes < pace.leastBytes) {
                (*console)->print(u"receive too slow: less than %u byte in %u s.\n", pace.leastBytes,
                                  pace.windowSeconds);
                return false;
            }
            windowStart += elapsed;
            windowBytes = 0;
            continue;
        }
        auto left = static_cast<std::uint32_t>(std::min<std::uint64_t>(window - elapsed, 0xFFFFFFFF));
        std::int32_t ready = platform::waitToReceive(socket, left);
        if (ready > 0) return true;
        if (ready < 0) {
            reportFailure(u"receive");
            return false;
        }
    }
}
