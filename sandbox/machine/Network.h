// The simulated handheld's network: its socket library and the settings tests make.
// Its faults are in the machine's Faults (faults.network).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/HostSocket.h"
#include "platform/sockets.h"

namespace sandbox {

struct Network {
    /// How long a connect or a receive waits before it gives up.
    std::uint32_t timeoutMilliseconds = 30000;
    /// When set, the only names the name service knows (addresses in network byte
    /// order); unset, the host's resolver answers.
    std::optional<std::map<std::string, std::vector<std::uint32_t>>> hostNames;

    // Open sockets and the last socket error.
    std::map<platform::Socket, host::TcpSocket> sockets;
    platform::Socket nextSocket = 0x200;
    std::int32_t lastError = 0;

    /// What the last name lookup returned, and the storage its entry points into.
    struct Lookup {
        std::string name;
        std::vector<std::array<char, 4>> addresses;
        std::vector<const char*> list;
        platform::HostEntry entry{};
    } lookup;
};

}  // namespace sandbox
