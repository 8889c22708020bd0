// Serving reads from content kept decoded: the file's head, the pieces a seek ahead
// passed over, and the decoder's window.
#include <algorithm>
#include <cstring>

#include "file/GzipFileManager.h"

void GzipFileManager::setKeeping(Keeping wanted) {
    keeping = {wanted.window, std::min(wanted.headBytes, headCapacity), wanted.pieceBytes};
    forgetKept();
    pieces.setPieceBytes(keeping.pieceBytes);
}

void GzipFileManager::forgetKept() {
    headLength = 0;
    pieces.clear();
}

std::uint32_t GzipFileManager::serveKept(std::uint8_t* out, std::uint32_t length) {
    std::uint32_t served = 0;
    while (served < length) {
        std::uint32_t copied = kept(cursor, out + served, length - served);
        if (copied == 0) break;
        served += copied;
        cursor += copied;
    }
    return served;
}

std::uint32_t GzipFileManager::kept(std::uint32_t at, std::uint8_t* out, std::uint32_t length) {
    // A damaged stream serves nothing: without kept content it would be decoded again.
    if (plain || failed()) return 0;
    std::uint32_t available = 0;
    const std::uint8_t* from = nullptr;
    if (at < headLength) {
        from = head + at;
        available = headLength - at;
    } else {
        from = pieces.find(at, available);
    }
    if (from == nullptr) return keptInWindow(at, out, length);
    if (out == nullptr) return available;
    std::uint32_t count = std::min(available, length);
    std::memcpy(out, from, count);
    return count;
}

std::uint32_t GzipFileManager::keptInWindow(std::uint32_t at, std::uint8_t* out, std::uint32_t length) {
    // The window holds the last output of the member being decoded: after a member's
    // end and the next header it is empty, and so it never holds plain bytes.
    uInt window = 0;
    if (!keeping.window || at >= position || inflateGetDictionary(stream.get(), Z_NULL, &window) != Z_OK) return 0;
    std::uint32_t behind = position - at;
    if (behind > window) return 0;
    if (out == nullptr) return behind;
    // zlib hands out only the whole window; without heap for a copy, decoding serves.
    HeapBytes copy = makeHeapArray<std::uint8_t>(window, HeapUse::spare);
    if (copy == nullptr) return 0;
    inflateGetDictionary(stream.get(), copy.get(), &window);
    std::uint32_t count = std::min(behind, length);
    std::memcpy(out, copy.get() + (window - behind), count);
    return count;
}

void GzipFileManager::keepDecoded(std::uint32_t from, const std::uint8_t* bytes, std::uint32_t length) {
    if (plain || length == 0) return;
    const std::uint32_t headBytes = keeping.headBytes;
    if (from <= headLength && from < headBytes) {
        std::uint32_t count = std::min(length, headBytes - from);
        std::memcpy(head + from, bytes, count);
        headLength = std::max(headLength, from + count);
    }
    std::uint64_t end = std::uint64_t{from} + length;
    if (!keepingSkipped || end <= headBytes) return;
    std::uint32_t skip = from < headBytes ? headBytes - from : 0;
    pieces.keep(from + skip, bytes + skip, length - skip);
}
