// A file source over bytes in memory.
#pragma once

#include <algorithm>
#include <cstring>

#include "file/FileManager.h"

/// Delivers at most `piece` bytes a read, as a network source may.
class MemorySource : public FileManager {
public:
    // Keeps only the pointer to `data`; the bytes must outlive the source.
    MemorySource(Console** console, const std::uint8_t* data, std::size_t size, std::uint32_t piece)
        : FileManager(console), data(data), bytes(size), piece(piece) {}

    [[nodiscard]] bool setRoot(const char16_t*) override { return true; }
    [[nodiscard]] bool open(const char16_t*, std::uint32_t) override {
        position = 0;
        return true;
    }
    [[nodiscard]] std::uint32_t size() override { return static_cast<std::uint32_t>(bytes); }
    std::int32_t close() override { return 1; }
    [[nodiscard]] std::int32_t read(void* buffer, std::uint32_t length, std::int32_t offset) override {
        // An offset of -1 reads on from the current position; any other offset moves there first,
        // even past the end.
        if (offset != -1) (void)seek(static_cast<std::uint32_t>(offset));  // cannot fail
        // The count is the least of the request, the piece and what lies past the position: 10
        // bytes, piece 7, position 8 and length 100 give 2, and a position at or past the end
        // gives 0.
        std::size_t count = std::min<std::size_t>({length, piece, bytes - std::min(position, bytes)});
        if (count != 0) std::memcpy(buffer, data + position, count);
        position += count;
        return static_cast<std::int32_t>(count);
    }
    [[nodiscard]] std::int32_t write(const void*, std::uint32_t, std::int32_t) override { return 0; }
    [[nodiscard]] bool seek(std::uint32_t offset) override {
        position = offset;
        return true;
    }

private:
    const std::uint8_t* data;
    std::size_t bytes;
    std::uint32_t piece;
    std::size_t position = 0;
};
