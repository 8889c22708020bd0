/*
 * Blocks live in an ordered map keyed by their host start address, and each one is allocated
 * aligned and rounded to granule, so blockAt can find the block that holds any interior pointer.
 * commit is reserve, then clearing, then one pool frame per page, with the block's host page
 * handed to the pool as that frame's bytes. map records physical windows only in blocks without
 * frames, and resolve translates pointers through them. release returns a block's frames to the
 * pool before freeing its host memory.
 */
#include "sandbox/machine/AddressSpace.h"

#include <cstring>
#include <new>

namespace sandbox {

namespace {

constexpr std::uint64_t frameSize = FramePool::frameSize;

bool frameAligned(std::uint64_t value) { return (value & FramePool::frameMask) == 0; }

}  // namespace

// Must pass the same alignment that reserve allocated the block with.
void AddressSpace::AlignedDelete::operator()(std::uint8_t* bytes) const {
    ::operator delete[](bytes, std::align_val_t{granule});
}

AddressSpace::AddressSpace(FramePool& frames, const Faults& faults) : frames(frames), faults(faults) {}

AddressSpace::~AddressSpace() = default;

void* AddressSpace::commit(std::uint32_t size) {
    if (faults.commitFails || size == 0) return nullptr;
    // Example: size 5000 gives 2 pages, reserved as 8192 bytes, which reserve rounds to one
    // 0x10000 block. Only the first two pages get frames, so committedPage finds nothing in the
    // rest.
    std::uint64_t pages = roundUp(size, frameSize) / frameSize;
    // Checked up front because FramePool::take requires a non-empty pool.
    if (frames.freeFrames() < pages) return nullptr;
    void* bytes = reserve(static_cast<std::uint32_t>(pages * frameSize));
    if (bytes == nullptr) return nullptr;
    Block& block = *blockAt(bytes);
    // Pages come committed with zeros, as the platform hands them out.
    std::memset(bytes, 0, block.size);
    // Frame i is bound to page i of this block, so writes to that page are the frame's bytes.
    for (std::uint64_t i = 0; i < pages; ++i) block.frames.push_back(frames.take(block.bytes.get() + i * frameSize));
    return bytes;
}

void* AddressSpace::reserve(std::uint32_t size) {
    if (size == 0) return nullptr;
    // Rounded up to granule. operator[] creates the block's entry under its start address.
    std::uint64_t bytes = roundUp(size, granule);
    auto* address = static_cast<std::uint8_t*>(::operator new[](bytes, std::align_val_t{granule}, std::nothrow));
    if (address == nullptr) return nullptr;
    Block& block = blocks[reinterpret_cast<std::uintptr_t>(address)];
    block.bytes.reset(address);
    block.size = static_cast<std::uint32_t>(bytes);
    return address;
}

bool AddressSpace::release(void* base) {
    // Only a block's exact start matches; an interior pointer finds nothing and returns false.
    auto it = blocks.find(reinterpret_cast<std::uintptr_t>(base));
    if (it == blocks.end()) return false;
    // Frames are given back before erase, because giveBack copies from the host pages that erasing
    // the block frees.
    for (std::uint32_t f : it->second.frames) frames.giveBack(f);
    blocks.erase(it);
    return true;
}

bool AddressSpace::map(void* destination, std::uint32_t physical, std::uint32_t size) {
    if (faults.mapFails || size == 0) return false;
    Block* block = blockAt(destination);
    // A committed block, or a pointer that lies in no block, cannot take a window.
    if (block == nullptr || !block->frames.empty()) return false;
    auto* at = static_cast<std::uint8_t*>(destination);
    std::uint64_t offset = static_cast<std::uint64_t>(at - block->bytes.get());
    if (!frameAligned(offset) || !frameAligned(physical) || !frameAligned(size)) return false;
    // Summed in 64 bits, so a window ending exactly at 4 GiB passes and one past it fails instead
    // of wrapping.
    if (offset + size > block->size || std::uint64_t{physical} + size > 0x100000000u) return false;
    block->mappings.push_back({at, size, physical});
    return true;
}

std::optional<CommittedPage> AddressSpace::committedPage(const void* address) const {
    const Block* block = blockAt(address);
    if (block == nullptr || block->frames.empty()) return std::nullopt;
    auto offset = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(address) - block->bytes.get());
    std::uint32_t index = offset / frameSize;
    if (index >= block->frames.size()) return std::nullopt;
    // Example: an address 0x1234 bytes into the block gives index 1 and physical address frames[1]
    // + 0x234.
    return CommittedPage{block->frames[index] + (offset & static_cast<std::uint32_t>(FramePool::frameMask)), index};
}

PointerTarget AddressSpace::resolve(const void* pointer) const {
    const Block* block = blockAt(pointer);
    if (block == nullptr || !block->frames.empty()) return {PointerTarget::hostMemory, 0};
    const auto* at = static_cast<const std::uint8_t*>(pointer);
    for (const Mapping& m : block->mappings) {
        // Windows are searched in the order they were mapped; where two overlap, the first one
        // wins.
        if (at >= m.address && static_cast<std::uint64_t>(at - m.address) < m.size) {
            return {PointerTarget::mappedWindow, m.physical + static_cast<std::uint32_t>(at - m.address)};
        }
    }
    return {PointerTarget::unmapped, 0};
}

AddressSpace::Block* AddressSpace::blockAt(const void* address) {
    return const_cast<Block*>(static_cast<const AddressSpace*>(this)->blockAt(address));
}

const AddressSpace::Block* AddressSpace::blockAt(const void* address) const {
    auto key = reinterpret_cast<std::uintptr_t>(address);
    // upper_bound gives the first block starting after the address, so only the block before it
    // can hold the address. Example: with blocks at 0x10000 (size 0x10000) and 0x30000, address
    // 0x25000 checks 0x10000; the difference 0x15000 is not below the size, so the result is null.
    auto it = blocks.upper_bound(key);
    if (it == blocks.begin()) return nullptr;
    --it;
    return key - it->first < it->second.size ? &it->second : nullptr;
}

}  // namespace sandbox
