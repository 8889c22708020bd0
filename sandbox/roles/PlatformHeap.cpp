// The heap part of the memory role, over the machine's heap.
#include "platform/memory.h"
#include "sandbox/machine/Machine.h"

namespace platform {

void* heapAlloc(std::size_t bytes) { return sandbox::machine().heap.allocate(bytes == 0 ? 1 : bytes); }

void heapFree(void* block) { sandbox::MachineHeap::free(block); }

}  // namespace platform
