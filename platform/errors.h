// What the error numbers of the files, devices and sockets roles mean, for the lines
// that name a failure's cause: a number alone ("cause = 2") tells a user nothing.
#pragma once

#include <cstdint>

#include "platform/files.h"
#include "platform/sockets.h"

namespace platform {

struct ErrorMeaning {
    std::uint32_t code;
    const char16_t* note;  // what follows the number in a line, with its parentheses
};

inline constexpr ErrorMeaning errorMeanings[] = {
    {errorFileNotFound, u" (file not found)"},
    {errorPathNotFound, u" (path not found)"},
    {errorAccessDenied, u" (access denied)"},
    {errorInvalidHandle, u" (invalid handle)"},
    {errorNotEnoughMemory, u" (not enough memory)"},
    {errorNoMoreFiles, u" (no more files)"},
    {errorNotReady, u" (device not ready)"},
    {errorSectorNotFound, u" (sector not found)"},
    {errorWriteFault, u" (write fault)"},
    {errorReadFault, u" (read fault)"},
    {errorNotSupported, u" (not supported)"},
    {errorInvalidParameter, u" (invalid parameter)"},
    {errorDiskFull, u" (disk full)"},
    {errorInvalidName, u" (invalid name)"},
    {errorTooManySockets, u" (too many open sockets)"},
    {errorNetworkDown, u" (network is down)"},
    {errorNetworkUnreachable, u" (network unreachable)"},
    {errorConnectionReset, u" (connection reset by peer)"},
    {errorNotConnected, u" (socket not connected)"},
    {errorTimedOut, u" (connection timed out)"},
    {errorConnectionRefused, u" (connection refused)"},
    {errorHostUnreachable, u" (host unreachable)"},
    {errorSystemNotReady, u" (network not ready)"},
    {errorVersionNotSupported, u" (socket version not supported)"},
};

/// The note for error number `code` (" (file not found)"), or "" for a number the
/// table does not hold, so that a line prints "cause = %d%s" either way.
constexpr const char16_t* errorNote(std::uint32_t code) {
    for (const ErrorMeaning& meaning : errorMeanings) {
        if (meaning.code == code) return meaning.note;
    }
    return u"";
}

}  // namespace platform
