// Little-endian reads and writes over byte buffers, bounds-checked: the tool reads
// files it did not write and must refuse, not overrun, a short or damaged one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pe {

using Bytes = std::vector<std::uint8_t>;

/// The `width`-byte little-endian value at `offset`, or nothing past the end.
inline std::optional<std::uint32_t> readLe(std::span<const std::uint8_t> data, std::uint64_t offset, unsigned width) {
    if (offset > data.size() || data.size() - offset < width) return std::nullopt;
    std::uint32_t value = 0;
    for (unsigned i = 0; i < width; ++i) value |= std::uint32_t{data[offset + i]} << (8 * i);
    return value;
}

/// Stores `value` as `width` little-endian bytes at `offset`, growing `data` if needed.
inline void writeLe(Bytes& data, std::size_t offset, std::uint32_t value, unsigned width) {
    if (data.size() < offset + width) data.resize(offset + width);
    for (unsigned i = 0; i < width; ++i) data[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

/// Appends `value` as `width` little-endian bytes.
inline void appendLe(Bytes& data, std::uint32_t value, unsigned width) { writeLe(data, data.size(), value, width); }

constexpr std::uint32_t alignUp(std::uint32_t value, std::uint32_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

}  // namespace pe
