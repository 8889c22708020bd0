// The C++ runtime's allocation and failure paths for a program without exceptions:
// operator new and delete over the heap role, and abort and the library's
// std::__throw_* calls ending in a message box instead of an unwinder.
#include <cstddef>
#include <new>

#include "host/wince/runtime/Fatal.h"
#include "platform/memory.h"

namespace {

void* allocate(std::size_t bytes) {
    void* block = platform::heapAlloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr) wince::fatal(u"Out of memory.");
    return block;
}

}  // namespace

void* operator new(std::size_t bytes) { return allocate(bytes); }
void* operator new[](std::size_t bytes) { return allocate(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return platform::heapAlloc(bytes == 0 ? 1 : bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return platform::heapAlloc(bytes == 0 ? 1 : bytes); }
void operator delete(void* block) noexcept { platform::heapFree(block); }
void operator delete[](void* block) noexcept { platform::heapFree(block); }
void operator delete(void* block, std::size_t) noexcept { platform::heapFree(block); }
void operator delete[](void* block, std::size_t) noexcept { platform::heapFree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { platform::heapFree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { platform::heapFree(block); }

extern "C" [[noreturn]] void abort() { wince::fatal(u"The program stopped on an internal error."); }

// Static objects register their destructors against this handle.
extern "C" {
void* __dso_handle = &__dso_handle;
}

namespace std {

[[noreturn]] void __throw_bad_alloc() { wince::fatal(u"Out of memory."); }
[[noreturn]] void __throw_bad_array_new_length() { wince::fatal(u"Out of memory (array length)."); }
[[noreturn]] void __throw_length_error(const char*) { wince::fatal(u"The program stopped on an internal error (length)."); }
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) {
    wince::fatal(u"The program stopped on an internal error (range).");
}
[[noreturn]] void __throw_logic_error(const char*) { wince::fatal(u"The program stopped on an internal error (logic)."); }
[[noreturn]] void __throw_bad_function_call() { wince::fatal(u"The program stopped on an internal error (call)."); }

}  // namespace std
