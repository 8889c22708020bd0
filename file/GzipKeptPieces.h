// Content of a gzip file kept decoded, so that reading it again costs a copy instead
// of decoding it again.
#pragma once

#include <cstdint>

#include "memory/HeapRecord.h"
#include "memory/SpareHeap.h"

/// Pieces of up to pieceBytes() of content, in increasing order of position, each new
/// byte kept only beyond those kept already. They are spare heap that goes before the
/// restart points, one piece at a time from the far end of the file: the content
/// nearest the start is read again first, and what is not kept is decoded from a
/// restart point below it, so that a boot decodes at most the share not kept again.
class GzipKeptPieces : private SpareHeap {
public:
    static constexpr std::uint32_t defaultPieceBytes = 64u << 10;
    /// 32 MiB of content at most, in pieces of the default size.
    static constexpr std::uint32_t capacity = 512;

    GzipKeptPieces() : SpareHeap(Order::first) {}

    /// Drops every piece and keeps pieces of `bytes` from now on; 0 keeps none.
    void setPieceBytes(std::uint32_t bytes);

    /// Keeps what of `bytes` (`length` of them, content at `position` on) lies beyond the
    /// content kept so far, as far as the heap has room as it is.
    void keep(std::uint32_t position, const std::uint8_t* bytes, std::uint32_t length);
    /// The kept bytes at `position`, and how many follow there; null when none.
    const std::uint8_t* find(std::uint32_t position, std::uint32_t& available) const;
    /// Drops every piece, for a new file.
    void clear();
    /// Bytes of content held.
    std::uint64_t heldBytes() const;
    /// Pieces given way to other needs since countAnew(): what a boot lost of the gain.
    std::uint32_t givenWay() const { return piecesGivenWay; }
    void countAnew() { piecesGivenWay = 0; }

private:
    struct Piece {
        std::uint32_t position;
        std::uint32_t length;
        HeapBytes bytes;
    };

    /// The end of the last piece: where new content is kept from.
    std::uint64_t end() const;
    bool releasePiece() override;
    bool dropLast();

    std::uint32_t pieceBytes = defaultPieceBytes;
    Piece pieces[capacity];
    std::uint32_t used = 0;
    std::uint32_t piecesGivenWay = 0;
};
