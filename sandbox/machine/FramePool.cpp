/*
 * Keeps RAM as frames in two maps: committed maps a frame to the host page of an AddressSpace
 * block, and loose holds frames created on first physical touch, filled with fillByte. The free
 * pool is a vector of region frames that buildPool creates lazily; changing the region or the
 * order marks it stale. take pops frames from the back of the pool, and giveBack pushes a frame
 * back after moving its page's bytes into loose storage. freeFrames caps the pool by program
 * memory, which counts committed frames and heap frames together.
 */
#include "sandbox/machine/FramePool.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace sandbox {

// Members are initialised in declaration order, so regionStart reads ramStart_ and ramSize_ after
// they are set. programFrames starts as the default region's frame count.
FramePool::FramePool(const MachineProfile& profile)
    : ramStart_(profile.banks()[0].start),
      ramSize_(profile.ramSize),
      regionStart(ramStart_ + ramSize_ / 2),
      regionSize(ramSize_ / 2),
      programFrames(regionSize / frameSize) {}

bool FramePool::isRam(std::uint32_t physical, std::uint32_t length) const {
    std::uint64_t start = physical;
    // Summed in 64 bits, so a range running past 4 GiB fails instead of wrapping.
    std::uint64_t end = start + length;
    return start >= ramStart_ && end <= std::uint64_t{ramStart_} + ramSize_;
}

void FramePool::setFrameRegion(std::uint32_t start, std::uint32_t size) {
    // The start rounds up and the end rounds down to whole frames, then both are clamped to RAM.
    // Example: start 0xA0000800 with size 0x3000 gives 0xA0001000 to 0xA0003000, two frames. A
    // range outside RAM leaves high at or below low, which gives an empty region.
    std::uint64_t low = std::max<std::uint64_t>(roundUp(start, frameSize), ramStart_);
    std::uint64_t high = std::min<std::uint64_t>((std::uint64_t{start} + size) & ~frameMask,
                                                 std::uint64_t{ramStart_} + ramSize_);
    regionStart = static_cast<std::uint32_t>(low);
    regionSize = high > low ? static_cast<std::uint32_t>(high - low) : 0;
    // The pool is rebuilt on the next freeFrames or take; programFrames is left unchanged.
    poolBuilt = false;
}

void FramePool::setFrameOrder(FrameOrder newOrder, std::uint32_t newSeed) {
    order = newOrder;
    seed = newSeed;
    poolBuilt = false;
}

std::size_t FramePool::freeFrames() {
    buildPool();
    return std::min(pool.size(), programFramesFree());
}

std::size_t FramePool::programFramesFree() const {
    std::size_t held = committed.size() + heapFrames;
    // Gives zero rather than an unsigned underflow when setProgramMemory shrinks below what is
    // already held.
    return held < programFrames ? programFrames - held : 0;
}

void FramePool::buildPool() {
    if (poolBuilt) return;
    pool.clear();
    // Committed frames are skipped, so a rebuild after commits leaves them out. The loop runs in
    // 64 bits so that a region ending at 4 GiB still terminates.
    for (std::uint64_t f = regionStart; f < std::uint64_t{regionStart} + regionSize; f += frameSize) {
        auto frameAddress = static_cast<std::uint32_t>(f);
        if (!committed.contains(frameAddress)) pool.push_back(frameAddress);
    }
    // The pool is taken from the back.
    if (order == FrameOrder::ascending) std::reverse(pool.begin(), pool.end());
    // Descending keeps the loop's ascending list, so the highest frame is taken first; ascending
    // was reversed above, so the lowest frame is taken first.
    if (order == FrameOrder::scattered) {
        // Fisher-Yates over mt19937, whose output is fixed by the standard, so that a
        // seed gives the same frames on every host.
        std::mt19937 random(seed);
        for (std::size_t i = pool.size(); i > 1; --i) std::swap(pool[i - 1], pool[random() % i]);
    }
    poolBuilt = true;
}

std::uint32_t FramePool::take(std::uint8_t* hostPage) {
    buildPool();
    // The pool must not be empty here; callers check freeFrames first.
    std::uint32_t f = pool.back();
    pool.pop_back();
    committed[f] = hostPage;
    // Any loose copy of the frame is dropped: from now on the host page holds the frame's bytes,
    // and commit has already cleared that page.
    loose.erase(f);
    return f;
}

void FramePool::giveBack(std::uint32_t f) {
    auto page = committed.find(f);
    // A frame that is not committed is ignored, so a second giveBack of the same frame does
    // nothing.
    if (page == committed.end()) return;
    std::uint8_t* hostPage = page->second;
    // The frame is erased from committed before frame(f) is called, so frame returns a loose
    // buffer to copy into rather than the host page itself.
    committed.erase(page);
    // The frame keeps what was written to it, as RAM does.
    std::memcpy(frame(f), hostPage, frameSize);
    // A frame outside the current region keeps its bytes but does not return to the pool.
    if (f >= regionStart && f - regionStart < regionSize) pool.push_back(f);
}

std::uint8_t* FramePool::frame(std::uint32_t physical) {
    if (!isRam(physical)) return nullptr;
    std::uint32_t start = physical & ~static_cast<std::uint32_t>(frameMask);
    if (auto page = committed.find(start); page != committed.end()) return page->second;
    // operator[] creates the entry, and a new buffer is filled with fillByte so untouched RAM
    // stays recognisable.
    std::unique_ptr<std::uint8_t[]>& bytes = loose[start];
    if (!bytes) {
        bytes = std::make_unique<std::uint8_t[]>(frameSize);
        std::memset(bytes.get(), fillByte, frameSize);
    }
    return bytes.get();
}

const std::uint8_t* FramePool::existingFrame(std::uint32_t physical) const {
    // Unlike frame, there is no isRam check and nothing is created: an address outside RAM simply
    // finds nothing.
    std::uint32_t start = physical & ~static_cast<std::uint32_t>(frameMask);
    if (auto page = committed.find(start); page != committed.end()) return page->second;
    auto bytes = loose.find(start);
    return bytes != loose.end() ? bytes->second.get() : nullptr;
}

bool FramePool::read(std::uint32_t physical, void* out, std::uint32_t length) {
    // Checked up front so that a failing range copies nothing.
    if (!isRam(physical, length)) return false;
    auto* to = static_cast<std::uint8_t*>(out);
    while (length > 0) {
        std::uint32_t offset = physical & frameMask;
        // Copies in pieces that stay within one frame: 4 bytes at offset 0xFFE go as 2 bytes, then
        // 2. frame creates loose frames, so even a read makes a frame count as existing for
        // existingFrame.
        std::uint32_t n = std::min(length, frameSize - offset);
        std::memcpy(to, frame(physical) + offset, n);
        to += n;
        physical += n;
        length -= n;
    }
    return true;
}

bool FramePool::write(std::uint32_t physical, const void* data, std::uint32_t length) {
    if (!isRam(physical, length)) return false;
    const auto* from = static_cast<const std::uint8_t*>(data);
    while (length > 0) {
        std::uint32_t offset = physical & frameMask;
        std::uint32_t n = std::min(length, frameSize - offset);
        // A write to an uncommitted frame creates it, so existingFrame and the snapshot see it
        // afterwards.
        std::memcpy(frame(physical) + offset, from, n);
        from += n;
        physical += n;
        length -= n;
    }
    return true;
}

std::optional<std::uint32_t> FramePool::readWord(std::uint32_t physical) {
    std::uint32_t word = 0;
    // The word's bytes are copied in host byte order.
    if (!read(physical, &word, sizeof word)) return std::nullopt;
    return word;
}

std::vector<CommittedFrame> FramePool::committedFrames() const {
    std::vector<CommittedFrame> frames;
    frames.reserve(committed.size());
    for (const auto& [physical, bytes] : committed) frames.push_back({physical, bytes});
    // committed is unordered, so the list is sorted by physical address.
    std::sort(frames.begin(), frames.end(),
              [](const CommittedFrame& a, const CommittedFrame& b) { return a.physical < b.physical; });
    return frames;
}

}  // namespace sandbox
