// A mapped window onto physical addresses that releases its mapping when it goes.
#pragma once

#include <cstdint>
#include <utility>

class PhysicalMapper;

/// What PhysicalMapper::mapWindow hands out: the pointer that corresponds to the
/// physical address asked for, or none when the range could not be mapped (the mapper
/// said why). However a function leaves, the mapping goes with the window.
/// Read and write through it only with the platform's register accessors.
class PhysicalWindow {
public:
    PhysicalWindow() = default;
    PhysicalWindow(PhysicalMapper& mapper, void* pointer) : mapper(&mapper), pointer(pointer) {}
    PhysicalWindow(PhysicalWindow&& other) noexcept
        : mapper(other.mapper), pointer(std::exchange(other.pointer, nullptr)) {}
    PhysicalWindow& operator=(PhysicalWindow&& other) noexcept {
        if (this != &other) {
            release();
            mapper = other.mapper;
            pointer = std::exchange(other.pointer, nullptr);
        }
        return *this;
    }
    PhysicalWindow(const PhysicalWindow&) = delete;
    PhysicalWindow& operator=(const PhysicalWindow&) = delete;
    ~PhysicalWindow() { release(); }

    explicit operator bool() const { return pointer != nullptr; }
    /// The mapped address, and `offset` bytes beyond it.
    std::uint8_t* at(std::uint32_t offset = 0) const { return static_cast<std::uint8_t*>(pointer) + offset; }

private:
    /// Unmaps now; the window is then empty.
    void release();

    PhysicalMapper* mapper = nullptr;
    void* pointer = nullptr;
};
