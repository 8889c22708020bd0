// The operating-system hooks the C library calls. The C library's own allocator (which
// zlib uses) grows into one reserved region, committed page by page.
#include <cerrno>
#include <cstdint>

#include "host/wince/Coredll.h"
#include "platform/memory.h"

namespace {

constexpr std::uint32_t regionSize = 4u << 20;
constexpr std::uint32_t pageSize = 4096;

char* region = nullptr;
std::uint32_t used = 0, committed = 0;

}  // namespace

extern "C" {

void* _sbrk(std::intptr_t increment) {
    if (region == nullptr) {
        region = static_cast<char*>(platform::virtualAlloc(nullptr, regionSize, platform::memReserve, platform::pageNoAccess));
        if (region == nullptr) {
            errno = ENOMEM;
            return reinterpret_cast<void*>(-1);
        }
    }
    std::int64_t next = std::int64_t{used} + increment;
    if (next < 0 || next > regionSize) {
        errno = ENOMEM;
        return reinterpret_cast<void*>(-1);
    }
    std::uint32_t needed = (static_cast<std::uint32_t>(next) + pageSize - 1) / pageSize * pageSize;
    if (needed > committed) {
        if (platform::virtualAlloc(region + committed, needed - committed, platform::memCommit, platform::pageReadWrite) ==
            nullptr) {
            errno = ENOMEM;
            return reinterpret_cast<void*>(-1);
        }
        committed = needed;
    }
    char* previous = region + used;
    used = static_cast<std::uint32_t>(next);
    return previous;
}

[[noreturn]] void _exit(int code) {
    for (;;) ExitThread(static_cast<wince::Word>(code));
}

}  // extern "C"
