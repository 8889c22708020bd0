// Records and arrays on the platform's heap, owned through unique_ptr so that an
// exhausted heap shows up as an empty pointer rather than an exception. Every block the
// Parts take from the heap is owned by one of these; nothing else frees one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "platform/memory.h"

template <class T>
struct HeapRecordDelete {
    void operator()(T* record) const {
        record->~T();
        platform::heapFree(record);
    }
};

template <class T>
using HeapRecord = std::unique_ptr<T, HeapRecordDelete<T>>;

/// A value-initialised T on the heap; empty when the heap cannot hold it.
template <class T>
[[nodiscard]] HeapRecord<T> makeHeapRecord() {
    static_assert(alignof(T) <= alignof(std::max_align_t));
    void* block = platform::heapAlloc(sizeof(T));
    return HeapRecord<T>(block != nullptr ? new (block) T() : nullptr);
}

template <class T>
struct HeapArrayFree {
    void operator()(T* block) const { platform::heapFree(block); }
};

/// An array of plain records (or bytes) on the heap, left uninitialised.
template <class T>
using HeapArray = std::unique_ptr<T[], HeapArrayFree<T>>;
using HeapBytes = HeapArray<std::uint8_t>;
using HeapBlock = HeapArray<char>;

/// `count` records on the heap; empty when the heap cannot hold them. Plain records
/// need no constructor: they live as soon as the block is there.
template <class T>
[[nodiscard]] HeapArray<T> makeHeapArray(std::size_t count) {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= alignof(std::max_align_t));
    return HeapArray<T>(static_cast<T*>(platform::heapAlloc(count * sizeof(T))));
}
