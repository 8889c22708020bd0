// One TCP connection to the HTTP server, for the length of one request.
#pragma once

#include <cstdint>

#include "platform/sockets.h"

class Console;

/// The least progress a reply must make: `leastBytes` in every `windowSeconds`.
struct HttpPace {
    std::uint32_t leastBytes;
    std::uint32_t windowSeconds;

    bool operator==(const HttpPace&) const = default;
};

class HttpConnection {
public:
    /// Creates the stream socket; check opened(). Nothing is sent yet.
    HttpConnection(const platform::SocketAddress& server, Console** console, std::int32_t debugLevel, HttpPace pace);
    /// Closes the socket, if one was created.
    virtual ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    [[nodiscard]] bool opened() const { return socket != platform::invalidSocket; }
    /// Connects to the server address as it is now. Prints the reason on failure.
    [[nodiscard]] bool connect();
    /// Sends all `length` bytes. Prints the reason on failure.
    [[nodiscard]] bool send(const char* data, std::uint32_t length);
    /// Receives into `buffer` until `wanted` bytes have come, the server closes the
    /// connection or a receive fails (see failed()). Returns the bytes received.
    [[nodiscard]] std::uint32_t receiveFully(char* buffer, std::uint32_t wanted) {
        return receive(buffer, wanted, wanted);
    }
    /// As receiveFully, but returns as soon as `enough` bytes have come.
    [[nodiscard]] std::uint32_t receive(char* buffer, std::uint32_t wanted, std::uint32_t enough);
    /// True once a receive has failed, timed out or fallen behind the pace; the reason
    /// has been printed.
    [[nodiscard]] bool failed() const { return receiveFailed; }

private:
    void reportFailure(const char16_t* operation);
    /// Waits until a receive would return at once; false, after a message, when the
    /// wait fails or a window of the pace ends with too few bytes.
    [[nodiscard]] bool awaitData();

    const platform::SocketAddress& server;
    platform::Socket socket;
    Console** console;
    std::int32_t debugLevel;
    HttpPace pace;
    bool receiveFailed = false;
    bool windowOpen = false;
    std::uint32_t windowStart = 0;  // tick count
    std::uint32_t windowBytes = 0;
};
