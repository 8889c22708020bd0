/*
 * Follows a PageTag chain from a physical address, reading each tag and checking or copying its
 * payload only where committed frames cover those bytes, then lets a caller lay the ranges over a
 * filled buffer. walkChain fetches the committed frame list once for the whole walk; stagedBytes
 * uses only the walk's ranges, so it never touches the frame pool.
 */
#include "sandbox/processor/ChainWalk.h"

#include <algorithm>

namespace sandbox {

namespace {

/// True when every frame under the bytes is committed; `frames` is sorted by address.
bool inCommittedFrames(const std::vector<CommittedFrame>& frames, std::uint32_t physical, std::uint32_t length) {
    std::uint64_t end = std::uint64_t{physical} + length;
    // Starts at the frame holding the first byte and steps frame by frame, so a tag or payload
    // that straddles two frames needs both committed; the 64-bit end keeps a range that reaches
    // the top of the 32-bit space from wrapping.
    for (std::uint64_t at = physical & ~FramePool::frameMask; at < end; at += FramePool::frameSize) {
        auto frame = std::lower_bound(frames.begin(), frames.end(), at,
                                      [](const CommittedFrame& f, std::uint64_t address) { return f.physical < address; });
        if (frame == frames.end() || frame->physical != at) return false;
    }
    return true;
}

}  // namespace

ChainWalk walkChain(FramePool& memory, std::uint32_t start, Payloads payloads, std::size_t limit) {
    ChainWalk walk;
    // Once for the whole walk: a chain has a tag for every page it stages.
    const std::vector<CommittedFrame> frames = memory.committedFrames();
    for (std::uint32_t at = start; at != PageTag::endOfChain;) {
        StagedRange range{at, {}, {}};
        // The limit check comes first so a chain that loops back on itself stops after `limit`
        // tags; an unreadable tag or a zero length also ends the walk as unsound.
        if (walk.ranges.size() == limit || !inCommittedFrames(frames, at, sizeof(PageTag)) ||
            !memory.read(at, &range.tag, sizeof(PageTag)) || range.tag.len == 0) {
            walk.sound = false;
            return walk;
        }
        // A zero-fill range has no source, so only other ranges have payload bytes to check.
        if (range.tag.src != PageTag::zeroFill) {
            bool copy = payloads == Payloads::copied;
            if (copy) range.payload.resize(range.tag.len);
            if (!inCommittedFrames(frames, range.tag.src, range.tag.len) ||
                (copy && !memory.read(range.tag.src, range.payload.data(), range.tag.len))) {
                walk.sound = false;
                return walk;
            }
        }
        at = range.tag.next;
        walk.ranges.push_back(std::move(range));
    }
    return walk;
}

std::vector<std::uint8_t> stagedBytes(const ChainWalk& walk, std::uint32_t from, std::uint32_t length,
                                      std::uint8_t fill) {
    std::vector<std::uint8_t> bytes(length, fill);
    for (const StagedRange& range : walk.ranges) {
        for (std::uint32_t i = 0; i < range.tag.len; ++i) {
            std::uint64_t address = std::uint64_t{range.tag.dst} + i;
            if (address < from || address - from >= length) continue;
            // Ranges apply in chain order, so a later range overwrites an earlier overlap; a range
            // with no payload, whether zero-fill or walked with Payloads::checked, writes zeros.
            bytes[address - from] = range.payload.empty() ? 0 : range.payload[i];
        }
    }
    return bytes;
}

}  // namespace sandbox
