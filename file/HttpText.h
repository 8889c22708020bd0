// 8-bit text that comes from outside and goes into a request or onto the Console.
#pragma once

#include <cstddef>
#include <string_view>

/// A byte below the space, or DEL: what would end a line or a field on the wire.
[[nodiscard]] inline bool isControlByte(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

/// Copies `text` into `destination` of `capacity` bytes, terminated, with every
/// control byte shown as '?', so that it prints as one plain line.
void copyPrintable(char* destination, std::size_t capacity, std::string_view text);
