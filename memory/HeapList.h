// A growing list of plain records on the platform heap. The Parts allocate only
// through the platform, which can fail, so growth reports failure instead of throwing.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "memory/HeapRecord.h"

template <class T>
class HeapList {
    static_assert(std::is_trivially_copyable_v<T>, "records are moved with memcpy");

public:
    HeapList() = default;
    HeapList(const HeapList&) = delete;
    HeapList& operator=(const HeapList&) = delete;

    /// Appends `item`; false when the heap has no room for a larger list.
    [[nodiscard]] bool push(const T& item) {
        if (count == capacity && !grow()) return false;
        items[count++] = item;
        return true;
    }
    T* begin() { return items.get(); }
    T* end() { return items.get() + count; }
    const T* begin() const { return items.get(); }
    const T* end() const { return items.get() + count; }
    std::size_t size() const { return count; }
    T& operator[](std::size_t i) { return items[i]; }
    const T& operator[](std::size_t i) const { return items[i]; }

private:
    [[nodiscard]] bool grow() {
        std::size_t larger = capacity == 0 ? 64 : capacity * 2;
        HeapArray<T> moved = makeHeapArray<T>(larger);
        if (moved == nullptr) return false;
        if (count != 0) std::memcpy(moved.get(), items.get(), count * sizeof(T));
        items = std::move(moved);
        capacity = larger;
        return true;
    }

    HeapArray<T> items;
    std::size_t count = 0;
    std::size_t capacity = 0;
};
