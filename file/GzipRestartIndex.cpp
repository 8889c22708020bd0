/*
 * Schedules restart points by content position and makes each one as spare heap. When the list
 * fills, it thins it, and it answers which point lies nearest below a target.
 */
#include "file/GzipRestartIndex.h"

#include <algorithm>
#include <utility>

void GzipRestartIndex::setLimits(Limits wanted) {
    limits = {std::max<std::uint32_t>(wanted.spacing, 1), std::min(wanted.capacity, largestCapacity)};
    clear();
}

void GzipRestartIndex::clear() {
    for (std::uint32_t i = 0; i < used; ++i) points[i].reset();
    used = 0;
    currentSpacing = limits.spacing;
    nextPoint = currentSpacing;
}

GzipRestartPoint* GzipRestartIndex::add(std::uint32_t position) {
    // The next point is scheduled before allocating, so after a failed allocation no point is due
    // for a full spacing rather than at the next block end.
    nextPoint = std::uint64_t{position} + currentSpacing;
    HeapRecord<GzipRestartPoint> made = makeHeapRecord<GzipRestartPoint>(HeapUse::spare);
    if (!made) return nullptr;
    made->position = position;
    GzipRestartPoint* added = made.get();
    points[used++] = std::move(made);
    if (used >= limits.capacity) thin();
    return added;
}

void GzipRestartIndex::thin() {
    std::uint32_t kept = 0;
    // Counted from the latest, which stays: it is the one being filled.
    for (std::uint32_t i = (used - 1) % 2; i < used; i += 2, ++kept) {
        if (kept != i) points[kept] = std::move(points[i]);
    }
    for (std::uint32_t i = kept; i < used; ++i) points[i].reset();
    used = kept;
    currentSpacing *= 2;
    nextPoint = std::uint64_t{points[used - 1]->position} + currentSpacing;
}

bool GzipRestartIndex::releasePiece() {
    bool held = used != 0;
    clear();
    return held;
}

void GzipRestartIndex::dropLatest() {
    if (used != 0) points[--used].reset();
}

const GzipRestartPoint* GzipRestartIndex::nearest(std::uint32_t target) const {
    // Points are made in increasing order of position.
    const GzipRestartPoint* best = nullptr;
    // The scan stops at the first point past target, relying on positions increasing.
    for (std::uint32_t i = 0; i < used && points[i]->position <= target; ++i) best = points[i].get();
    return best;
}
