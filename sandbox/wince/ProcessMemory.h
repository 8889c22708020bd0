// The address space of the program's process on the emulated core: its image, its
// stack, its heap and the blocks it reserves and commits. Committed pages are blocks of
// the machine's own address space (frames of its program memory), mapped into the
// core at the process's addresses, so the core and the machine see the same bytes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/machine/Machine.h"
#include "sandbox/processor/ArmCore.h"

namespace sandbox::wince {

class ProcessMemory {
public:
    // The process's slot: the image low, then the heap, the virtual blocks, the stack
    // and the page the imports trap in.
    static constexpr std::uint32_t heapBase = 0x00400000;
    static constexpr std::uint32_t heapSize = 0x00800000;
    static constexpr std::uint32_t virtualBase = heapBase + heapSize;
    static constexpr std::uint32_t virtualEnd = 0x01E00000;
    static constexpr std::uint32_t stackTop = 0x01F00000;
    static constexpr std::uint32_t trapPage = 0x01FF0000;

    ProcessMemory(Machine& machine, ArmCore& core);
    ~ProcessMemory();
    ProcessMemory(const ProcessMemory&) = delete;
    ProcessMemory& operator=(const ProcessMemory&) = delete;

    /// Maps `bytes` (the laid-out image, copied) at `base`, and a stack of `stackSize`
    /// below stackTop. False when the core refuses; error() says why.
    bool mapImage(std::uint32_t base, const std::vector<std::uint8_t>& bytes, std::uint32_t stackSize);
    const std::string& error() const { return core.error(); }

    // Virtual memory, as VirtualAlloc and VirtualFree see it; 0 or false on failure.

    /// Reserves `size` bytes of the process's addresses; nothing is mapped there.
    std::uint32_t reserve(std::uint32_t size);
    /// Commits the pages of [address, address + size), inside a reserved block, or a new
    /// block when `address` is 0. Pages already committed stay as they are.
    std::uint32_t commit(std::uint32_t address, std::uint32_t size);
    /// Releases the block reserved or committed at `base`, with every page in it.
    bool release(std::uint32_t base);
    /// The physical address behind the committed page at `address`, or nothing.
    std::optional<std::uint32_t> physical(std::uint32_t address) const;

    // The heap, as LocalAlloc and LocalFree see it: the machine's heap holds the
    // program memory of each block, so its faults and its limit apply.

    std::uint32_t allocate(std::uint32_t bytes);
    bool free(std::uint32_t block);

private:
    /// Committed pages in a row, and the machine's block that backs them.
    struct Run {
        std::uint32_t size;
        void* held;
    };
    struct Block {
        std::uint32_t size;
        std::map<std::uint32_t, Run> committed;  // by process address
    };
    struct HeapBlock {
        std::uint32_t size;
        void* held;  // the machine heap's block that holds its program memory
    };

    std::uint32_t placeBlock(std::uint32_t size);
    bool commitRun(Block& block, std::uint32_t address, std::uint32_t size);
    Block* blockHolding(std::uint32_t address);
    const Block* blockHolding(std::uint32_t address) const;

    Machine& machine;
    ArmCore& core;
    std::vector<std::uint8_t> image;
    std::unique_ptr<std::uint8_t[]> heapBytes;
    std::map<std::uint32_t, std::uint32_t> heapFree;  // address -> size of each free run
    std::map<std::uint32_t, HeapBlock> heapBlocks;
    std::map<std::uint32_t, Block> blocks;
    std::uint32_t nextBlock = virtualBase;
};

}  // namespace sandbox::wince
