/*
 * Percent-encodes request paths and makes outside text printable. needsEncoding decides each byte,
 * and encodedPathLength and encodePath both ask it, so the counted length matches exactly what is
 * written.
 */
#include "file/HttpText.h"

#include <algorithm>
#include <cstring>

namespace {

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

/// Whether the byte at `at` of `path` must be sent as %XX.
bool needsEncoding(std::string_view path, std::size_t at) {
    auto byte = static_cast<unsigned char>(path[at]);
    if (byte <= 0x20 || byte >= 0x7F) return true;
    // A '%' stays as it is only when two hex digits follow: "%2F" is kept, while "%zz", or a '%'
    // in either of the last two bytes, becomes "%25".
    if (byte == '%') return at + 2 >= path.size() || !isHexDigit(path[at + 1]) || !isHexDigit(path[at + 2]);
    return std::strchr("\"#<>[\\]^`{|}", byte) != nullptr;
}

}  // namespace

std::size_t encodedPathLength(std::string_view path) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < path.size(); ++i) length += needsEncoding(path, i) ? 3 : 1;
    return length;
}

void encodePath(char* destination, std::string_view path) {
    static constexpr char digits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < path.size(); ++i) {
        auto byte = static_cast<unsigned char>(path[i]);
        if (!needsEncoding(path, i)) {
            *destination++ = path[i];
            continue;
        }
        *destination++ = '%';
        *destination++ = digits[byte >> 4];
        *destination++ = digits[byte & 15];
    }
    *destination = 0;
}

void copyPrintable(char* destination, std::size_t capacity, std::string_view text) {
    // Capacity must be at least 1; longer text is cut, so a 64-byte destination keeps at most 63
    // bytes and the terminator.
    std::size_t count = std::min(text.size(), capacity - 1);
    for (std::size_t i = 0; i < count; ++i) destination[i] = isControlByte(text[i]) ? '?' : text[i];
    destination[count] = 0;
}
