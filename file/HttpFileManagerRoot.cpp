// HttpFileManager::setRoot: the root's host, the socket library and a test connection.
#include <cstring>
#include <string>

#include "console/Console.h"
#include "file/HttpConnection.h"
#include "file/HttpFileManager.h"
#include "file/HttpRoot.h"
#include "platform/errors.h"

namespace {
// The version asked of startup; startSockets also requires the record that startup fills to report
// exactly this value, so a library that offers only another version is refused.
constexpr std::uint16_t socketVersion = 0x0101;  // 1.1
}  // namespace

bool HttpFileManager::setRoot(const char16_t* root) {
    HttpRoot parts;
    // A root that is not http returns false without a message; the other problems print the root
    // as it was given.
    switch (parseHttpRoot(root, parts)) {
        case HttpRootProblem::notHttp: return false;
        case HttpRootProblem::noHost: (*console)->print(u"no host in \"%s\".\n", root); return false;
        case HttpRootProblem::badPort: (*console)->print(u"bad port in \"%s\".\n", root); return false;
        case HttpRootProblem::none: break;
    }
    // The host is narrowed into hostName, which later requests carry as it stands; when toNarrow
    // fails or the socket library won't start, setRoot ends before the server address is changed.
    if (!toNarrow(hostName, std::u16string(parts.host).c_str(), nameCapacity) || !startSockets()) return false;
    server.family = platform::addressFamilyInet;
    // The port is stored in network byte order; parseHttpRoot refuses any port above 65535, so the
    // cast keeps it whole (8080 stays 8080, only its bytes swap where the host order differs).
    server.port = platform::hostToNetworkShort(static_cast<std::uint16_t>(parts.port));
    if (!connectToHost()) return false;
    (*console)->print(u"(%S) connected.\n", static_cast<const char*>(hostName));
    return true;
}

bool HttpFileManager::startSockets() {
    // startup runs at most once per manager; a later setRoot only checks the version the first
    // call recorded.
    if (!started) {
        if (startup(socketVersion, &startupRecord) != 0) {
            (*console)->print(u"WinSock initialize failed.\n");
            return false;
        }
        started = true;
    }
    if (startupRecord.version != socketVersion) {
        (*console)->print(u"can't use WinSock DLL.\n");
        return false;
    }
    return true;
}

bool HttpFileManager::connectToHost() {
    bool noSocket = false;
    // A name the resolver knows with 4-byte IPv4 addresses is tried address by address, and the
    // first that accepts a connection wins; otherwise the name itself is read as a dotted address.
    const platform::HostEntry* host = platform::hostByName(hostName);
    if (host != nullptr && host->addressType == platform::addressFamilyInet && host->addressLength == 4) {
        // The loop ends at the null entry that closes the list, or as soon as tryAddress reports
        // that no socket could be created.
        for (const char* const* entry = host->addresses; *entry != nullptr && !noSocket; ++entry) {
            std::uint32_t address;
            // memcpy rather than a cast, because the entry's bytes need not be aligned for a
            // uint32_t.
            std::memcpy(&address, *entry, 4);
            if (tryAddress(address, noSocket)) return true;
        }
    } else {
        std::uint32_t address = platform::parseInetAddress(hostName);
        if (address == platform::noAddress) {
            (*console)->print(u"can't get host by name.\n");
            return false;
        }
        if (tryAddress(address, noSocket)) return true;
    }
    // A socket that could not be created has already printed its cause, so this message covers
    // only addresses that refused the connection.
    if (!noSocket) (*console)->print(u"can't connect server.\n");
    return false;
}

// Each address gets a socket of its own: a socket whose connect failed is not
// reliably usable for another.
bool HttpFileManager::tryAddress(std::uint32_t address, bool& noSocket) {
    // server keeps the last address tried, so after a success it is the one that later requests'
    // connections reach.
    server.address = address;
    HttpConnection connection(server, console, debugLevel, replyPace);
    if (!connection.opened()) {
        std::int32_t cause = platform::socketLastError();
        (*console)->print(u"can't open socket. cause=%d%s\n", cause, platform::errorNote(cause));
        noSocket = true;
        return false;
    }
    // The four bytes print in the order they lie in memory, before the connect's own result.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address);
    (*console)->print(u"%d.%d.%d.%d ", bytes[0], bytes[1], bytes[2], bytes[3]);
    // The connection closes its socket when it leaves scope; this only proves the address answers,
    // and each later request opens a connection of its own.
    return connection.connect();
}
