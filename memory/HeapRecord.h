// Records and arrays on the platform's heap, owned through unique_ptr so that an
// exhausted heap shows up as an empty pointer rather than an exception. Every block the
// Parts take from the heap is owned by one of these; nothing else frees one.
//
// A block the boot loader needs may have the spare heap (memory/SpareHeap.h) given up
// for it; a spare block is taken only when the heap has room for it as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "memory/SpareHeap.h"
#include "platform/memory.h"

/// What a block is for: needed, or spare (held only to go faster).
enum class HeapUse { needed, spare };

/// `bytes` of heap, or null; a needed block that does not fit has the spare heap given
/// up for it first, a piece at a time until it fits.
inline void* heapAllocFor(HeapUse use, std::size_t bytes) {
    void* block = platform::heapAlloc(bytes);
    while (block == nullptr && use == HeapUse::needed && SpareHeap::giveWay()) block = platform::heapAlloc(bytes);
    return block;
}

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
[[nodiscard]] HeapRecord<T> makeHeapRecord(HeapUse use = HeapUse::needed) {
    static_assert(alignof(T) <= alignof(std::max_align_t));
    void* block = heapAllocFor(use, sizeof(T));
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
[[nodiscard]] HeapArray<T> makeHeapArray(std::size_t count, HeapUse use = HeapUse::needed) {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= alignof(std::max_align_t));
    return HeapArray<T>(static_cast<T*>(heapAllocFor(use, count * sizeof(T))));
}
