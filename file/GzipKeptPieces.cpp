/*
 * Keeps decoded content in heap pieces that grow only at the far end, each new byte appended past
 * the last piece's end. Bytes are looked up by a binary search over the pieces, which are sorted
 * by position. When the spare heap is asked for room, pieces are given up starting from the last
 * one.
 */
#include "file/GzipKeptPieces.h"

#include <algorithm>
#include <cstring>

void GzipKeptPieces::setPieceBytes(std::uint32_t bytes) {
    clear();
    pieceBytes = bytes;
}

void GzipKeptPieces::keep(std::uint32_t position, const std::uint8_t* bytes, std::uint32_t length) {
    // Bytes below the end of what is kept already are skipped: with position 100, length 50 and
    // pieces ending at 120, copying starts at content 120, from bytes + 20.
    std::uint64_t from = std::max<std::uint64_t>(position, end());
    const std::uint64_t to = std::uint64_t{position} + length;
    while (from < to) {
        Piece* last = used != 0 ? &pieces[used - 1] : nullptr;
        bool extends = last != nullptr && last->length < pieceBytes && std::uint64_t{last->position} + last->length == from;
        if (!extends) {
            // A full table, a zero piece size or a failed allocation stops keeping, leaving what
            // was kept so far.
            if (used == capacity || pieceBytes == 0) return;
            HeapBytes block = makeHeapArray<std::uint8_t>(pieceBytes, HeapUse::spare);
            if (block == nullptr) return;
            last = &pieces[used++];
            *last = {static_cast<std::uint32_t>(from), 0, std::move(block)};
        }
        auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(pieceBytes - last->length, to - from));
        std::memcpy(last->bytes.get() + last->length, bytes + (from - position), count);
        last->length += count;
        from += count;
    }
}

const std::uint8_t* GzipKeptPieces::find(std::uint32_t position, std::uint32_t& available) const {
    // The last piece at or below `position`: pieces lie in increasing order, apart.
    auto beyond = std::upper_bound(pieces, pieces + used, position,
                                   [](std::uint32_t at, const Piece& piece) { return at < piece.position; });
    if (beyond == pieces) return nullptr;
    const Piece& piece = beyond[-1];
    // The piece starts at or below position but may end before it, leaving a gap where nothing is
    // kept.
    std::uint32_t into = position - piece.position;
    if (into >= piece.length) return nullptr;
    available = piece.length - into;
    return piece.bytes.get() + into;
}

void GzipKeptPieces::clear() {
    while (dropLast()) {}
}

std::uint64_t GzipKeptPieces::heldBytes() const {
    std::uint64_t held = 0;
    for (std::uint32_t i = 0; i < used; ++i) held += pieces[i].length;
    return held;
}

std::uint64_t GzipKeptPieces::end() const {
    return used != 0 ? std::uint64_t{pieces[used - 1].position} + pieces[used - 1].length : 0;
}

bool GzipKeptPieces::releasePiece() {
    if (!dropLast()) return false;
    ++piecesGivenWay;
    return true;
}

bool GzipKeptPieces::dropLast() {
    if (used == 0) return false;
    pieces[--used] = {};
    return true;
}
