// Results of the block-device layer and the UFS reader below UfsFileManager: a code,
// and for a failure whose layer knows more than the code says, the reason in words.
// Their messages go to the platform's debug output, which the user of a handheld never
// sees, so the reason travels up with the result for the UFS source to show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "console/format.h"
#include "platform/queries.h"

namespace io {

/// The numbers are those these layers have always returned; messages may print them.
enum class Code : std::int32_t {
    ok = 0,
    noSuchFile = 2,    // name not found, too many links, path too long
    ioError = 5,       // a device request failed or came back short
    outOfMemory = 12,
    noSuchDevice = 19,
    notDirectory = 20,
    invalid = 22,      // invalid argument or file system
    fileTooBig = 27,
    readOnly = 30,
};
using enum Code;

/// Room for a reason, terminator included; a longer one is cut.
inline constexpr std::size_t reasonUnits = 200;

}  // namespace io

/// What an operation of these layers came to.
class IoResult {
public:
    /// A bare code: a failure made so has no reason beyond its code.
    IoResult(io::Code code = io::ok) : code_(code) { reason_[0] = 0; }

    [[nodiscard]] io::Code code() const { return code_; }
    [[nodiscard]] bool operator==(io::Code other) const { return code_ == other; }
    /// Why it failed, ending in a line feed; empty when the code says all there is.
    [[nodiscard]] const char16_t* reason() const { return reason_; }
    /// The room the reason is formatted into.
    char16_t* reasonBuffer() { return reason_; }
    /// Adds `text` to the end of the reason, as far as it fits.
    void addReason(const char16_t* text);

private:
    io::Code code_;
    char16_t reason_[io::reasonUnits];
};

/// A failure of `code` whose reason is formatted from `format`, and written nowhere:
/// for layers that have already written a message of their own.
template <class... Args>
IoResult explainedFailure(io::Code code, console::FormatString<std::type_identity_t<Args>...> format,
                          const Args&... args) {
    IoResult result(code);
    console::format<Args...>(result.reasonBuffer(), io::reasonUnits, format, args...);
    return result;
}

/// A failure of `code` whose message, formatted from `format`, goes to the debug output
/// and is kept as its reason.
template <class... Args>
IoResult noteFailure(io::Code code, console::FormatString<std::type_identity_t<Args>...> format,
                     const Args&... args) {
    IoResult result(code);
    if (console::format<Args...>(result.reasonBuffer(), io::reasonUnits, format, args...) != 0) {
        platform::debugOutput(result.reason());
    }
    return result;
}
