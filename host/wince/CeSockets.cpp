// Sockets role over winsock.dll. Connecting and receiving wait at most the network
// time-out, through select(), so that an unanswering server cannot hang the boot.
#include "host/wince/Winsock.h"
#include "platform/sockets.h"

namespace platform {
namespace {

constexpr std::int32_t networkTimeoutSeconds = 30;
constexpr std::int32_t nonBlockingIo = static_cast<std::int32_t>(0x8004667E);  // FIONBIO
constexpr std::int32_t wouldBlock = 10035;                                     // WSAEWOULDBLOCK
constexpr std::int32_t socketLevel = 0xFFFF;                                   // SOL_SOCKET
constexpr std::int32_t pendingError = 0x1007;                                  // SO_ERROR

wince::Word native(Socket socket) { return static_cast<wince::Word>(socket); }

/// Waits until `socket` is readable (or writable, for a connection); false with
/// errorTimedOut (or the failed connection's error) set when it is not.
bool waitFor(Socket socket, bool forConnection) {
    wince::SocketSet ready{1, {native(socket)}};
    wince::SocketSet failed{1, {native(socket)}};
    const wince::WaitTime limit{networkTimeoutSeconds, 0};
    std::int32_t count = select(0, forConnection ? nullptr : &ready, forConnection ? &ready : nullptr, &failed, &limit);
    if (count == socketError) return false;
    if (count == 0) {
        WSASetLastError(errorTimedOut);
        return false;
    }
    if (failed.count != 0) {
        std::int32_t error = errorConnectionRefused, length = sizeof error;
        getsockopt(native(socket), socketLevel, pendingError, reinterpret_cast<char*>(&error), &length);
        WSASetLastError(error);
        return false;
    }
    return true;
}

bool setBlocking(Socket socket, bool blocking) {
    wince::Word argument = blocking ? 0 : 1;
    return ioctlsocket(native(socket), nonBlockingIo, &argument) == 0;
}

}  // namespace

std::int32_t socketStartup(std::uint16_t version, SocketData* data) { return WSAStartup(version, data); }

std::int32_t socketCleanup() { return WSACleanup(); }

std::int32_t socketLastError() { return WSAGetLastError(); }

Socket openSocket(std::int32_t family, std::int32_t type, std::int32_t protocol) {
    wince::Word s = socket(family, type, protocol);
    return s == 0xFFFFFFFF ? invalidSocket : static_cast<Socket>(s);
}

std::int32_t connectSocket(Socket socket, const SocketAddress* address) {
    if (!setBlocking(socket, false)) return socketError;
    bool connected = connect(native(socket), address, sizeof *address) == 0 ||
                     (WSAGetLastError() == wouldBlock && waitFor(socket, true));
    std::int32_t error = WSAGetLastError();
    setBlocking(socket, true);
    if (connected) return 0;
    WSASetLastError(error);
    return socketError;
}

std::int32_t sendSocket(Socket socket, const char* data, std::int32_t length, std::int32_t flags) {
    return send(native(socket), data, length, flags);
}

std::int32_t receiveSocket(Socket socket, char* buffer, std::int32_t length, std::int32_t flags) {
    if (!waitFor(socket, false)) return socketError;
    return recv(native(socket), buffer, length, flags);
}

std::int32_t waitToReceive(Socket socket, std::uint32_t milliseconds) {
    // The shorter of the caller's wait and the network time-out; only the latter fails.
    constexpr std::uint32_t networkTimeout = networkTimeoutSeconds * 1000;
    const bool callers = milliseconds < networkTimeout;
    const std::uint32_t wait = callers ? milliseconds : networkTimeout;
    wince::SocketSet ready{1, {native(socket)}};
    const wince::WaitTime limit{static_cast<std::int32_t>(wait / 1000), static_cast<std::int32_t>(wait % 1000 * 1000)};
    std::int32_t count = select(0, &ready, nullptr, nullptr, &limit);
    if (count == socketError) return socketError;
    if (count > 0) return 1;
    if (callers) return 0;
    WSASetLastError(errorTimedOut);
    return socketError;
}

std::int32_t closeSocket(Socket socket) { return closesocket(native(socket)); }

const HostEntry* hostByName(const char* name) {
    // winsock.dll keeps its record per thread until the next lookup; so does this one.
    static HostEntry entry;
    const wince::HostRecord* record = gethostbyname(name);
    if (record == nullptr) return nullptr;
    entry = {record->name, record->addressType, record->addressLength, record->addresses};
    return &entry;
}

std::uint32_t parseInetAddress(const char* text) { return inet_addr(text); }

std::uint16_t hostToNetworkShort(std::uint16_t value) { return static_cast<std::uint16_t>(value << 8 | value >> 8); }

}  // namespace platform
