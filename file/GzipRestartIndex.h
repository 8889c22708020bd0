// Restart points in the content of a gzip file, so that a seek resumes decoding near
// its target instead of at the start of the file.
#pragma once

#include <cstdint>

#include "file/InflateSnapshot.h"
#include "memory/HeapRecord.h"
#include "memory/SpareHeap.h"

/// The decoder's state at a point of the content: enough to decode on from there.
struct GzipRestartPoint {
    /// Content offset in the file (counted across members, as reads count it).
    std::uint32_t position;
    /// Bytes the member had produced, and their CRC-32: its trailer checks both.
    std::uint32_t memberOutput;
    std::uint32_t crc;
    /// Source offset of the first input byte not yet taken by the decoder.
    std::uint32_t input;

    // At the end of a deflate block, a small record does: the bits of the byte before
    // `input` still to be decoded (0 to 7, low-aligned), and the last output of the
    // member, up to 32 KiB, which later data may refer back to.
    std::uint8_t bitCount;
    std::uint8_t bitValue;
    std::uint32_t windowLength;
    HeapBytes window;

    /// Inside a block, the whole decoder (it holds the bits it took from the input).
    InflateSnapshot decoder;
};

/// At most `capacity` points, the first one `spacing` bytes of content into the file
/// and each later one at least `spacing` beyond the one before. When the list fills
/// up, every other point goes and the spacing doubles, so that memory stays bounded
/// while the points still cover all the content decoded so far.
///
/// Points are made at block ends. A block that does not end within a quarter of the
/// spacing after a point is due gets one inside it, a copy of the whole decoder, so
/// that a file packed as one long block has points as well.
///
/// The points are spare heap: they are given up, after the content kept decoded,
/// whenever the heap or the page pool is short, and the reader then decodes from where
/// it can, as without them.
class GzipRestartIndex : private SpareHeap {
public:
    struct Limits {
        std::uint32_t spacing;
        /// 0 keeps no points: every backward seek decodes again from the start.
        std::uint32_t capacity;
    };
    static constexpr std::uint32_t largestCapacity = 64;
    /// About 1 MiB of memory at most (a point inside a block takes about 40 KiB, one
    /// at a block end up to 32 KiB), for a point every megabyte of a 32 MiB kernel.
    static constexpr Limits defaultLimits{1u << 20, 32};

    explicit GzipRestartIndex(Limits limits = defaultLimits) : SpareHeap(Order::last) { setLimits(limits); }

    /// Drops every point and starts again with `limits` (capacity at most largestCapacity).
    void setLimits(Limits limits);
    /// Drops every point, for a new file.
    void clear();

    /// A point should be made at the next block end at or after `position`.
    bool due(std::uint32_t position) const { return limits.capacity != 0 && position >= nextPoint; }
    /// No block has ended since the point came due, for so long that one should be made
    /// inside the block at `position`.
    bool overdue(std::uint32_t position) const { return due(position) && position - nextPoint >= currentSpacing / 4; }
    /// A new point at `position` for the caller to fill; null when the heap has no room
    /// for it, and then none is due for another spacing.
    GzipRestartPoint* add(std::uint32_t position);
    /// Drops the point added last (one the caller could not fill, or a bad one).
    void dropLatest();
    /// The point nearest below or at `target`; null when there is none.
    const GzipRestartPoint* nearest(std::uint32_t target) const;

    std::uint32_t count() const { return used; }
    std::uint32_t spacing() const { return currentSpacing; }
    const GzipRestartPoint& point(std::uint32_t i) const { return *points[i]; }

private:
    /// Keeps every other point, the latest among them, and doubles the spacing.
    void thin();
    /// Every point at once: they go last, when the content kept decoded is gone already.
    bool releasePiece() override;

    Limits limits{};
    std::uint32_t currentSpacing = 0;
    std::uint64_t nextPoint = 0;
    HeapRecord<GzipRestartPoint> points[largestCapacity];
    std::uint32_t used = 0;
};
