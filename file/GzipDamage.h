// What the gzip reader can find wrong with a stream, and where it found it.
#pragma once

#include <cstdint>

struct GzipDamage {
    enum class Kind : std::uint8_t {
        none,
        badHeader,
        badDeflateData,
        crcMismatch,
        lengthMismatch,
        /// The file ends inside a member: its data, its trailer or its header.
        truncated,
    };

    Kind kind = Kind::none;
    /// Offset in the file of the first input byte the reader had not yet taken.
    std::uint32_t offset = 0;

    bool found() const { return kind != Kind::none; }
    /// The words for it in a message, such as "CRC-32 mismatch"; empty for none.
    const char16_t* text() const;
};
