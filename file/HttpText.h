// 8-bit text that comes from outside and goes into a request or onto the Console.
#pragma once

#include <cstddef>
#include <string_view>

/// A byte below the space, or DEL: what would end a line or a field on the wire.
[[nodiscard]] inline bool isControlByte(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

/// The length of `path` as encodePath writes it, without the terminator.
[[nodiscard]] std::size_t encodedPathLength(std::string_view path);

/// Writes `path` to `destination`, terminated, as a request path: every byte that may
/// not stand there as it is (a space, a byte above 0x7E, one of "#<>[\]^`{|} and a '%'
/// that starts no %XX) as %XX. '/' and '?' keep their meaning, and a name that is
/// encoded already is sent as it is. `destination` holds encodedPathLength + 1 bytes.
void encodePath(char* destination, std::string_view path);

/// Copies `text` into `destination` of `capacity` bytes, terminated, with every
/// control byte shown as '?', so that it prints as one plain line.
void copyPrintable(char* destination, std::size_t capacity, std::string_view text);
