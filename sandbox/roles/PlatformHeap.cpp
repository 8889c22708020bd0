// The heap part of the memory role.
#include <cstdlib>

#include "platform/memory.h"
#include "sandbox/machine/Machine.h"

namespace platform {

void* heapAlloc(std::size_t bytes) {
    const sandbox::Machine& m = sandbox::machine();
    // No block can be larger than the handheld's memory.
    if (m.faults.heapExhausted || bytes > m.profile.ramSize) return nullptr;
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void heapFree(void* block) { std::free(block); }

}  // namespace platform
