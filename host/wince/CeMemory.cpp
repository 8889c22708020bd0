// Memory role over coredll.dll: the process heap and virtual memory.
#include "host/wince/Coredll.h"
#include "platform/memory.h"

namespace platform {
namespace {

// Fixed blocks do not move, so LocalAlloc's result is a usable pointer at once.
constexpr wince::Word fixedBlock = 0;  // LMEM_FIXED

}  // namespace

void* heapAlloc(std::size_t bytes) { return LocalAlloc(fixedBlock, bytes); }

// Null is accepted and ignored, as with free.
void heapFree(void* block) {
    if (block != nullptr) LocalFree(block);
}

void* virtualAlloc(void* address, std::uint32_t size, std::uint32_t type, std::uint32_t protect) {
    return VirtualAlloc(address, size, type, protect);
}

bool virtualFree(void* address, std::uint32_t size, std::uint32_t type) { return VirtualFree(address, size, type) != 0; }

bool virtualCopy(void* destination, std::uint32_t source, std::uint32_t size, std::uint32_t protect) {
    // The source arrives as a 32-bit number and is turned into the pointer VirtualCopy takes.
    return VirtualCopy(destination, reinterpret_cast<void*>(source), size, protect) != 0;
}

}  // namespace platform
