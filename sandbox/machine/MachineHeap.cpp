/*
 * Counts the boot loader's heap blocks against program frames in the frame pool. Each block is a
 * malloc'd header followed by its data, and an allocation holds only the extra frames its bytes
 * push the running total into. Free is static and finds the live heap through a file-level
 * pointer. A generation stamped in each header lets a block from a replaced machine be freed
 * without touching the new heap's counts.
 */
#include "sandbox/machine/MachineHeap.h"

#include <cstdlib>
#include <new>

namespace sandbox {

namespace {

/// In front of every block: its size and the heap that counted it.
struct alignas(std::max_align_t) BlockHeader {
    std::size_t bytes;
    std::uint64_t generation;
};

// Plain values, so that blocks freed while the program ends find them still there.
constinit MachineHeap* current = nullptr;
// Counts the heaps made, giving each one a distinct generation.
constinit std::uint64_t generations = 0;

}  // namespace

MachineHeap::MachineHeap(FramePool& frames, const Faults& faults)
    : frames(frames), faults(faults), generation(++generations) {
    // The newest heap becomes the one that free counts against.
    current = this;
}

MachineHeap::~MachineHeap() {
    // The pointer is cleared only if no newer heap has taken it over.
    if (current == this) current = nullptr;
}

// Rounds up to whole frames: 1 byte takes one frame, and frameSize + 1 bytes take two.
std::size_t MachineHeap::framesFor(std::size_t bytes) { return (bytes + FramePool::frameSize - 1) / FramePool::frameSize; }

void* MachineHeap::allocate(std::size_t bytes) {
    if (faults.heapExhausted) return nullptr;
    // Counted on the running total, not per block: if heldBytes ends partway into a frame, a block
    // that fits in the rest of it needs no more frames.
    std::size_t more = framesFor(heldBytes + bytes) - framesFor(heldBytes);
    if (more > frames.programFramesFree()) return nullptr;
    // The header's max_align_t alignment keeps the pointer handed out just past it as aligned as
    // malloc's own.
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + bytes));
    if (header == nullptr) return nullptr;
    *header = {bytes, generation};
    // Frames are held only after malloc succeeds, so a failed allocation leaves the pool's count
    // unchanged.
    frames.holdForHeap(more);
    heldBytes += bytes;
    if (heldBytes > peakBytes) peakBytes = heldBytes;
    return header + 1;
}

void MachineHeap::free(void* block) {
    if (block == nullptr) return;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    // A block from another generation goes back to the host, but no frames are counted off.
    if (current != nullptr && current->generation == header->generation) current->giveBack(header->bytes);
    std::free(header);
}

void MachineHeap::giveBack(std::size_t bytes) {
    // Releases only the frames the lower total no longer reaches into.
    std::size_t fewer = framesFor(heldBytes) - framesFor(heldBytes - bytes);
    heldBytes -= bytes;
    frames.releaseFromHeap(fewer);
}

}  // namespace sandbox
