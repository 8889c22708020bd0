// The simulated handheld's virtual address space: committed and reserved blocks, and
// the physical windows mapped into reserved blocks.
//
// Virtual addresses are host pointers. A committed block's pages hold the bytes of
// the frames the FramePool gave them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "sandbox/machine/Faults.h"
#include "sandbox/machine/FramePool.h"

namespace sandbox {

/// A committed page: the frame behind it and its index inside its block.
struct CommittedPage {
    std::uint32_t physical;
    std::uint32_t index;
};

/// What a pointer reaches: plain host memory (a committed page or a pointer the
/// sandbox does not own), a physical address through a mapped window, or nothing (a
/// reserved block where nothing is mapped).
struct PointerTarget {
    enum Kind { hostMemory, mappedWindow, unmapped } kind;
    std::uint32_t physical;
};

class AddressSpace {
public:
    /// Blocks are placed on the platform's allocation granularity.
    static constexpr std::uint32_t granule = 0x10000;

    /// Commits take their frames from `frames`; `faults` can make commits and maps fail.
    AddressSpace(FramePool& frames, const Faults& faults);
    ~AddressSpace();
    AddressSpace(const AddressSpace&) = delete;
    AddressSpace& operator=(const AddressSpace&) = delete;

    /// A new block of `size` bytes, each page committed to a frame of the pool and
    /// cleared; null when the fault is set or the pool is short.
    void* commit(std::uint32_t size);
    /// A new block of `size` bytes of address space with no frames.
    void* reserve(std::uint32_t size);
    /// Releases the block that starts at `base`; its frames return to the pool.
    bool release(void* base);
    /// Maps [physical, physical + size) at `destination` inside a reserved block.
    /// Both must be frame-aligned.
    bool map(void* destination, std::uint32_t physical, std::uint32_t size);
    /// Blocks obtained and not yet released.
    std::size_t blockCount() const { return blocks.size(); }

    /// The committed page at `address` (any byte of it), or nothing.
    std::optional<CommittedPage> committedPage(const void* address) const;
    /// What `pointer` reaches.
    PointerTarget resolve(const void* pointer) const;

private:
    struct Mapping {
        std::uint8_t* address;
        std::uint32_t size;
        std::uint32_t physical;
    };
    struct AlignedDelete {
        void operator()(std::uint8_t* bytes) const;
    };
    struct Block {
        std::unique_ptr<std::uint8_t[], AlignedDelete> bytes;
        std::uint32_t size;
        std::vector<std::uint32_t> frames;  // committed blocks: one per page
        std::vector<Mapping> mappings;      // reserved blocks
    };

    Block* blockAt(const void* address);
    const Block* blockAt(const void* address) const;

    FramePool& frames;
    const Faults& faults;
    std::map<std::uintptr_t, Block> blocks;
};

}  // namespace sandbox
