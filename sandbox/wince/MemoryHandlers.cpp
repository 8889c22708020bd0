// coredll.dll's memory functions for the program's process.
#include <vector>

#include "platform/memory.h"
#include "sandbox/wince/ImportHandlers.h"
#include "sandbox/wince/ProgramProcess.h"

namespace sandbox::wince::handlers {

namespace {

constexpr std::uint32_t zeroFill = 0x40;  // LMEM_ZEROINIT

}  // namespace

void localAlloc(ImportCall& call) {
    std::uint32_t flags = call.argument(0), bytes = call.argument(1);
    call.result = call.process.memory().allocate(bytes);
    if (call.result != 0 && (flags & zeroFill) != 0) {
        std::vector<std::uint8_t> zeros(bytes);
        call.process.core().write(call.result, zeros.data(), bytes);
    }
}

void localFree(ImportCall& call) {
    std::uint32_t block = call.argument(0);
    // LocalFree gives null back on success and the block when it could not free it.
    call.result = call.process.memory().free(block) ? 0 : block;
}

void virtualAlloc(ImportCall& call) {
    std::uint32_t address = call.argument(0), size = call.argument(1), type = call.argument(2);
    ProcessMemory& memory = call.process.memory();
    if ((type & platform::memCommit) != 0) {
        call.result = memory.commit(address, size);
    } else if (type == platform::memReserve && address == 0) {
        call.result = memory.reserve(size);
    }
}

void virtualFree(ImportCall& call) {
    std::uint32_t address = call.argument(0), size = call.argument(1), type = call.argument(2);
    call.result = type == platform::memRelease && size == 0 && call.process.memory().release(address);
}

}  // namespace sandbox::wince::handlers
