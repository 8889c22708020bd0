// The simulated handheld's RAM as frames: the pool committed pages take their frames
// from, and the physical view of RAM.
//
// A committed page's frame is stored in the host page of its block (see
// AddressSpace), so the boot loader writes the frame when it writes the page; the
// physical view reaches the same bytes. Frames behind no committed page are created
// on first touch and hold `fillByte` until written, so that a range the second-stage
// loader should have cleared shows up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "sandbox/machine/MachineProfile.h"

namespace sandbox {

/// The order in which committed pages take frames from the pool.
enum class FrameOrder { scattered, ascending, descending };

/// A frame behind a committed page: its physical address and its bytes.
struct CommittedFrame {
    std::uint32_t physical;
    std::uint8_t* bytes;
};

/// `value` rounded up to a whole number of `unit`s.
constexpr std::uint64_t roundUp(std::uint64_t value, std::uint64_t unit) { return (value + unit - 1) / unit * unit; }

class FramePool {
public:
    static constexpr std::uint32_t frameSize = 4096;
    static constexpr std::uint64_t frameMask = frameSize - 1;  // 64-bit: a masked sum past 4 GiB keeps its high bits
    static constexpr std::uint8_t fillByte = 0xA5;
    static constexpr std::uint32_t defaultSeed = 0x7E3B12C5;

    explicit FramePool(const MachineProfile& profile);
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    // RAM and the free-frame pool.

    std::uint32_t ramStart() const { return ramStart_; }
    std::uint32_t ramSize() const { return ramSize_; }
    /// True when [physical, physical + length) is populated RAM.
    bool isRam(std::uint32_t physical, std::uint32_t length = 1) const;
    /// Committed pages take frames from [start, start + size), cut to whole frames of
    /// RAM. The default is the upper half of RAM, clear of where kernels are linked.
    void setFrameRegion(std::uint32_t start, std::uint32_t size);
    /// Scattered is a shuffle seeded with `seed`, the same for the same seed.
    void setFrameOrder(FrameOrder order, std::uint32_t seed = defaultSeed);
    /// Frames a commit can still have: free in the region and left of program memory.
    std::size_t freeFrames();

    // Program memory: what Windows CE lets the process have, shared by its heap and the
    // pages it commits. As large as the default frame region; moving the region does
    // not change it.

    /// Windows CE lets the user give more of the RAM to storage and less to programs.
    void setProgramMemory(std::uint32_t bytes) { programFrames = bytes / frameSize; }
    /// Frames of program memory that neither the heap nor a committed page holds.
    std::size_t programFramesFree() const;
    /// The heap holds `count` more frames, or gives `count` back. Which frames does not
    /// matter: the heap's bytes are the host's.
    void holdForHeap(std::size_t count) { heapFrames += count; }
    void releaseFromHeap(std::size_t count) { heapFrames -= count; }

    /// Takes a free frame for the committed page whose bytes are at `hostPage`; the
    /// page holds the frame's bytes from now on. The caller checks `freeFrames` first.
    std::uint32_t take(std::uint8_t* hostPage);
    /// Gives back the frame of a committed page that is being released. The frame
    /// keeps what was written to it, as RAM does, and returns to the pool when it lies
    /// in the region.
    void giveBack(std::uint32_t frame);

    // The physical view.

    /// The bytes of the frame that holds `physical` (frameSize of them, from the
    /// frame's start), or null when the address is not RAM.
    std::uint8_t* frame(std::uint32_t physical);
    /// The frame that holds `physical` if it has been committed or touched; null for a
    /// frame that still holds only `fillByte`. Creates nothing.
    const std::uint8_t* existingFrame(std::uint32_t physical) const;
    /// Copies between RAM and host memory; false (and nothing copied) when the range
    /// is not all RAM.
    bool read(std::uint32_t physical, void* out, std::uint32_t length);
    bool write(std::uint32_t physical, const void* data, std::uint32_t length);
    std::optional<std::uint32_t> readWord(std::uint32_t physical);
    /// Every frame that holds a committed page, by ascending physical address.
    std::vector<CommittedFrame> committedFrames() const;

private:
    void buildPool();

    std::uint32_t ramStart_;
    std::uint32_t ramSize_;
    std::uint32_t regionStart;
    std::uint32_t regionSize;
    std::size_t programFrames;
    std::size_t heapFrames = 0;
    FrameOrder order = FrameOrder::scattered;
    std::uint32_t seed = defaultSeed;
    bool poolBuilt = false;
    std::vector<std::uint32_t> pool;  // taken from the back
    std::unordered_map<std::uint32_t, std::uint8_t*> committed;  // frame -> host page
    std::unordered_map<std::uint32_t, std::unique_ptr<std::uint8_t[]>> loose;
};

}  // namespace sandbox
