/*
 * Keeps the process's memory map on the core, backing each piece with host memory mapped at the
 * process's addresses. mapImage must run first: it copies the image into a page-rounded buffer,
 * creates the zeroed heap area, and maps the image, the heap and an owned stack. Virtual blocks
 * are handed out upward from virtualBase in granule steps, and each block records its committed
 * runs, each backed by a block of the machine's address space. The heap is a first-fit map of free
 * runs over the mapped heap area, and each allocation also takes a block of the same size from the
 * machine's heap.
 */
#include "sandbox/wince/ProcessMemory.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

namespace sandbox::wince {

namespace {

constexpr std::uint32_t page = ArmCore::pageBytes;
constexpr std::uint32_t granule = AddressSpace::granule;
constexpr std::uint32_t heapAlignment = 8;

// Narrows roundUp's result to 32 bits; for example, roundTo(13, 8) is 16.
std::uint32_t roundTo(std::uint64_t value, std::uint32_t unit) {
    return static_cast<std::uint32_t>(roundUp(value, unit));
}

}  // namespace

ProcessMemory::ProcessMemory(Machine& machine, ArmCore& core) : machine(machine), core(core) {}

// Returns every heap block and every committed run still held back to the machine.
ProcessMemory::~ProcessMemory() {
    for (auto& [address, block] : heapBlocks) MachineHeap::free(block.held);
    for (auto& [base, block] : blocks)
        for (auto& [address, run] : block.committed) machine.addressSpace.release(run.held);
}

bool ProcessMemory::mapImage(std::uint32_t base, const std::vector<std::uint8_t>& bytes, std::uint32_t stackSize) {
    // The image is padded with zeros to whole pages, so it can be mapped page by page.
    image.assign(roundUp(bytes.size(), page), 0);
    std::copy(bytes.begin(), bytes.end(), image.begin());
    // With nothrow, a failed allocation gives false here instead of throwing; the () zero-fills
    // the heap.
    heapBytes.reset(new (std::nothrow) std::uint8_t[heapSize]());
    if (heapBytes == nullptr) return false;
    // The heap starts as a single free run that covers all of it.
    heapFree = {{heapBase, heapSize}};
    // The stack takes whole pages ending at stackTop; a stackSize of 0x10000 maps 0x01EF0000 up to
    // 0x01F00000.
    return core.mapHost(base, static_cast<std::uint32_t>(image.size()), image.data()) &&
           core.mapHost(heapBase, heapSize, heapBytes.get()) &&
           core.mapOwn(stackTop - roundTo(stackSize, page), roundTo(stackSize, page));
}

// Hands out addresses by only moving nextBlock upward, so a released block's range is not placed
// again. A result of 0 means failure, since virtualBase is not 0.
std::uint32_t ProcessMemory::placeBlock(std::uint32_t size) {
    std::uint64_t rounded = roundUp(size, granule);
    // A zero size fails, and the 64-bit sum cannot wrap past virtualEnd.
    if (size == 0 || nextBlock + rounded > virtualEnd) return 0;
    std::uint32_t base = nextBlock;
    nextBlock += static_cast<std::uint32_t>(rounded);
    blocks[base] = Block{static_cast<std::uint32_t>(rounded), {}};
    return base;
}

std::uint32_t ProcessMemory::reserve(std::uint32_t size) { return placeBlock(size); }

// upper_bound finds the first block starting above the address, so the block before it is the only
// candidate. The unsigned difference then rejects addresses past that block's end.
const ProcessMemory::Block* ProcessMemory::blockHolding(std::uint32_t address) const {
    auto it = blocks.upper_bound(address);
    if (it == blocks.begin()) return nullptr;
    --it;
    return address - it->first < it->second.size ? &it->second : nullptr;
}

ProcessMemory::Block* ProcessMemory::blockHolding(std::uint32_t address) {
    return const_cast<Block*>(std::as_const(*this).blockHolding(address));
}

// Finds the committed run holding the address, then asks the machine's address space for the page
// at the same offset within that run's backing block.
std::optional<std::uint32_t> ProcessMemory::physical(std::uint32_t address) const {
    const Block* block = blockHolding(address);
    if (block == nullptr) return std::nullopt;
    auto run = block->committed.upper_bound(address);
    if (run == block->committed.begin()) return std::nullopt;
    --run;
    if (address - run->first >= run->second.size) return std::nullopt;
    const auto* held = static_cast<const std::uint8_t*>(run->second.held);
    auto page = machine.addressSpace.committedPage(held + (address - run->first));
    if (!page) return std::nullopt;
    return page->physical;
}

// Commits before mapping, and gives the memory back if the core refuses the mapping, so a failed
// run leaves nothing held.
bool ProcessMemory::commitRun(Block& block, std::uint32_t address, std::uint32_t size) {
    void* held = machine.addressSpace.commit(size);
    if (held == nullptr) return false;
    if (!core.mapHost(address, size, static_cast<std::uint8_t*>(held))) {
        machine.addressSpace.release(held);
        return false;
    }
    block.committed[address] = Run{size, held};
    return true;
}

// With address 0, the block's size is rounded to a granule but only roundTo(size, page) bytes are
// committed; any rest of the granule stays reserved.
std::uint32_t ProcessMemory::commit(std::uint32_t address, std::uint32_t size) {
    if (address == 0) {
        std::uint32_t base = placeBlock(size);
        if (base == 0) return 0;
        if (!commitRun(blocks[base], base, roundTo(size, page))) {
            blocks.erase(base);
            return 0;
        }
        return base;
    }
    // The range widens to whole pages: the first page holding address, through the page holding
    // its last byte.
    std::uint32_t first = pageBase(address);
    std::uint64_t end = roundUp(std::uint64_t{address} + size, page);
    Block* block = blockHolding(first);
    // The whole range must lie within one reserved block, and a zero size fails.
    if (block == nullptr || size == 0 || blockHolding(static_cast<std::uint32_t>(end - 1)) != block) return 0;
    // Commit each run of pages that is not committed yet, one machine block per run.
    for (std::uint64_t at = first; at < end;) {
        // Starting from the current position: if the run before it reaches past that position,
        // skip to that run's end; otherwise commit up to the next run's start or the range's end.
        auto next = block->committed.upper_bound(static_cast<std::uint32_t>(at));
        if (next != block->committed.begin()) {
            auto previous = std::prev(next);
            std::uint64_t previousEnd = std::uint64_t{previous->first} + previous->second.size;
            if (at < previousEnd) {
                at = previousEnd;
                continue;
            }
        }
        std::uint64_t runEnd = next == block->committed.end() ? end : std::min<std::uint64_t>(end, next->first);
        // Runs committed before a failure stay in the block.
        if (!commitRun(*block, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(runEnd - at))) return 0;
        at = runEnd;
    }
    // Gives the page base, which can be below the address that was asked for.
    return first;
}

// Only a block's exact base is accepted. Each run is unmapped from the core before its backing is
// given back.
bool ProcessMemory::release(std::uint32_t base) {
    auto it = blocks.find(base);
    if (it == blocks.end()) return false;
    for (auto& [address, run] : it->second.committed) {
        core.unmap(address, run.size);
        machine.addressSpace.release(run.held);
    }
    blocks.erase(it);
    return true;
}

// Rejecting sizes above heapSize first keeps the rounding in range. A request of 0 bytes still
// takes 8, and 13 bytes take 16.
std::uint32_t ProcessMemory::allocate(std::uint32_t bytes) {
    if (bytes > heapSize) return 0;
    std::uint32_t size = roundTo(bytes == 0 ? 1 : bytes, heapAlignment);
    // First fit in address order, since the map is sorted by address.
    auto run = std::find_if(heapFree.begin(), heapFree.end(), [&](const auto& r) { return r.second >= size; });
    if (run == heapFree.end()) return 0;
    // The machine heap is asked before the run is taken, so a failure here leaves the free list
    // unchanged.
    void* held = machine.heap.allocate(size);
    if (held == nullptr) return 0;
    std::uint32_t address = run->first, left = run->second - size;
    heapFree.erase(run);
    // The part of the run left unused stays free, starting right after the new block.
    if (left != 0) heapFree[address + size] = left;
    heapBlocks[address] = HeapBlock{size, held};
    return address;
}

// Only an address returned by allocate is accepted; any other address gives false.
bool ProcessMemory::free(std::uint32_t block) {
    auto it = heapBlocks.find(block);
    if (it == heapBlocks.end()) return false;
    MachineHeap::free(it->second.held);
    std::uint32_t address = block, size = it->second.size;
    heapBlocks.erase(it);
    // Join the freed run to its neighbours, so the heap does not crumble.
    auto after = heapFree.find(address + size);
    if (after != heapFree.end()) {
        size += after->second;
        heapFree.erase(after);
    }
    // The entry before lower_bound is the free run with the next lower address; the freed run
    // merges into it only when that run ends exactly at the freed address.
    auto before = heapFree.lower_bound(address);
    if (before != heapFree.begin() && std::prev(before)->first + std::prev(before)->second == address) {
        std::prev(before)->second += size;
    } else {
        heapFree[address] = size;
    }
    return true;
}

}  // namespace sandbox::wince
