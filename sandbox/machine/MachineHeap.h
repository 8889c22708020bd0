// The boot loader's heap on the simulated handheld.
//
// Windows CE gives a process one program memory, from which both its heap and the
// virtual memory it commits take their pages. So the heap here holds frames of the
// machine's program memory (see FramePool): every frame the heap holds is one that a
// later commit, such as the page pool, cannot have.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sandbox/machine/Faults.h"
#include "sandbox/machine/FramePool.h"

namespace sandbox {

class MachineHeap {
public:
    MachineHeap(FramePool& frames, const Faults& faults);
    ~MachineHeap();
    MachineHeap(const MachineHeap&) = delete;
    MachineHeap& operator=(const MachineHeap&) = delete;

    /// A block of `bytes`, or null when the fault is set or program memory cannot hold it.
    void* allocate(std::size_t bytes);
    /// Frees a block of any heap; only this machine's blocks are counted off, so that a
    /// block made before the machine was replaced frees cleanly.
    static void free(void* block);

    /// Bytes held now, and the most held at once since the machine was made or since
    /// `resetPeak`.
    std::size_t held() const { return heldBytes; }
    std::size_t peak() const { return peakBytes; }
    void resetPeak() { peakBytes = heldBytes; }

private:
    /// The frames `bytes` of heap hold.
    static std::size_t framesFor(std::size_t bytes);
    void giveBack(std::size_t bytes);

    FramePool& frames;
    const Faults& faults;
    std::uint64_t generation;
    std::size_t heldBytes = 0;
    std::size_t peakBytes = 0;
};

}  // namespace sandbox
