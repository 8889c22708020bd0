// The sockets role over the host's IPv4 sockets, with the machine's time-out.
#include <cerrno>
#include <cstring>

#include "platform/sockets.h"
#include "sandbox/machine/Machine.h"

namespace platform {

namespace {

sandbox::Network& network() { return sandbox::machine().network; }

// Records a socket error in the network's own lastError, which socketLastError reads and which is
// separate from the file calls' error, and returns socketError.
std::int32_t fail(std::int32_t code) {
    network().lastError = code;
    return socketError;
}

// Maps a host errno to a socket error; broken pipes count as a reset connection and any errno not
// listed as network down.
std::int32_t socketCode(int error) {
    switch (error) {
        case ETIMEDOUT: return errorTimedOut;
        case ECONNREFUSED: return errorConnectionRefused;
        case ECONNRESET:
        case EPIPE: return errorConnectionReset;
        case ENETUNREACH: return errorNetworkUnreachable;
        case EHOSTUNREACH: return errorHostUnreachable;
        case ENOTCONN: return errorNotConnected;
        case EMFILE:
        case ENFILE: return errorTooManySockets;
        default: return errorNetworkDown;
    }
}

host::TcpSocket* find(Socket socket) {
    auto it = network().sockets.find(socket);
    return it == network().sockets.end() ? nullptr : &it->second;
}

int timeout() { return static_cast<int>(network().timeoutMilliseconds); }

// Bounds a 32-bit length, so that a negative one moves nothing.
std::size_t byteCount(std::int32_t length) { return length > 0 ? static_cast<std::size_t>(length) : 0; }

}  // namespace

std::int32_t socketStartup(std::uint16_t version, SocketData* data) {
    std::uint16_t offered = sandbox::machine().faults.network.libraryVersion;
    // An offered version of 0 fails startup as system not ready, as does a null data pointer.
    if (offered == 0 || data == nullptr) return errorSystemNotReady;
    *data = SocketData{};
    // The library settles on the lower of the two versions, each compared major first.
    auto order = [](std::uint16_t v) { return ((v & 0xFF) << 8) | (v >> 8); };
    // The low byte holds the major number, so order swaps the bytes: asking for 0x0101 against an
    // offer of 0x0002 compares 0x0101 with 0x0200 and settles on 0x0101.
    data->version = order(version) < order(offered) ? version : offered;
    data->highVersion = offered;
    std::strcpy(data->description, "sandbox sockets");
    std::strcpy(data->systemStatus, "Running");
    data->maxSockets = 100;
    return 0;
}

std::int32_t socketCleanup() { return 0; }

std::int32_t socketLastError() { return network().lastError; }

Socket openSocket(std::int32_t family, std::int32_t type, std::int32_t) {
    // The exhaustion fault is checked before the arguments, so while it is set every open fails.
    if (sandbox::machine().faults.network.socketsExhausted) return fail(errorTooManySockets);
    if (family != addressFamilyInet || type != socketStream) return fail(errorNetworkDown);
    host::TcpSocket socket = host::TcpSocket::open();
    if (!socket.isOpen()) return fail(socketCode(socket.error()));
    // Ids come from a counter that only grows here, so closing a socket does not free its id for
    // the next open.
    Socket id = network().nextSocket++;
    network().sockets.emplace(id, std::move(socket));
    return id;
}

std::int32_t connectSocket(Socket socket, const SocketAddress* address) {
    host::TcpSocket* open = find(socket);
    // An unknown socket and a null address both report not connected.
    if (open == nullptr || address == nullptr) return fail(errorNotConnected);
    if (address->family != addressFamilyInet) return fail(errorNetworkUnreachable);
    if (!open->connect(address->address, address->port, timeout())) return fail(socketCode(open->error()));
    return 0;
}

std::int32_t sendSocket(Socket socket, const char* data, std::int32_t length, std::int32_t) {
    host::TcpSocket* open = find(socket);
    if (open == nullptr) return fail(errorNotConnected);
    std::int64_t sent = open->send(data, byteCount(length));
    return sent < 0 ? fail(socketCode(open->error())) : static_cast<std::int32_t>(sent);
}

std::int32_t receiveSocket(Socket socket, char* buffer, std::int32_t length, std::int32_t) {
    host::TcpSocket* open = find(socket);
    if (open == nullptr) return fail(errorNotConnected);
    std::int64_t received = open->receive(buffer, byteCount(length), timeout());
    return received < 0 ? fail(socketCode(open->error())) : static_cast<std::int32_t>(received);
}

std::int32_t waitToReceive(Socket socket, std::uint32_t milliseconds) {
    host::TcpSocket* open = find(socket);
    if (open == nullptr) return fail(errorNotConnected);
    // A wait shorter than the machine's time-out uses the caller's time, and running out of it
    // gives 0; a longer wait is cut to the machine's time-out, and running out of that is an
    // error. With a 5000 ms time-out, asking for 100 ms can return 0, while asking for 10000 ms
    // waits 5000 and fails as timed out.
    bool shorter = milliseconds < network().timeoutMilliseconds;
    if (open->waitReadable(shorter ? static_cast<int>(milliseconds) : timeout())) return 1;
    if (shorter && open->error() == ETIMEDOUT) return 0;
    return fail(socketCode(open->error()));
}

std::int32_t closeSocket(Socket socket) {
    // Erasing the socket's entry is the close; an unknown id reports not connected.
    if (network().sockets.erase(socket) == 0) return fail(errorNotConnected);
    return 0;
}

const HostEntry* hostByName(const char* name) {
    if (name == nullptr) return nullptr;
    sandbox::Network& net = network();
    std::vector<std::uint32_t> found;
    // A configured host-name table replaces real resolution entirely: names missing from it
    // resolve to nothing.
    if (!net.hostNames) {
        found = host::resolveIPv4(name);
    } else if (auto it = net.hostNames->find(name); it != net.hostNames->end()) {
        found = it->second;
    }
    if (found.empty()) return nullptr;
    // The result lives in the network's single lookup record, so each successful call overwrites
    // the entry an earlier call returned; a failed lookup leaves it as it was.
    sandbox::Network::Lookup& lookup = net.lookup;
    lookup.name = name;
    lookup.addresses.assign(found.size(), {});
    lookup.list.clear();
    for (std::size_t i = 0; i < found.size(); ++i) {
        // Each address's four bytes are copied as stored, and the list ends with a null pointer.
        std::memcpy(lookup.addresses[i].data(), &found[i], 4);
        lookup.list.push_back(lookup.addresses[i].data());
    }
    lookup.list.push_back(nullptr);
    lookup.entry = HostEntry{lookup.name.c_str(), addressFamilyInet, 4, lookup.list.data()};
    return &lookup.entry;
}

std::uint32_t parseInetAddress(const char* text) {
    if (text == nullptr) return noAddress;
    std::uint32_t address = 0;
    const char* p = text;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && *p++ != '.') return noAddress;
        if (*p < '0' || *p > '9') return noAddress;
        std::uint32_t value = 0;
        for (int digits = 0; *p >= '0' && *p <= '9'; ++digits, ++p) {
            if (digits == 3) return noAddress;
            value = value * 10 + static_cast<std::uint32_t>(*p - '0');
        }
        if (value > 255) return noAddress;
        address |= value << (8 * part);  // little-endian: the first byte on the wire is the low one
    }
    return *p == 0 ? address : noAddress;
}

// The handheld, like the host, is little-endian.
std::uint16_t hostToNetworkShort(std::uint16_t value) {
    // Swaps the two bytes: 8080 (0x1F90) becomes 0x901F.
    return static_cast<std::uint16_t>((value << 8) | (value >> 8));
}

}  // namespace platform
