// An owning slot for one of an attempt's components.
#pragma once

#include <cstddef>
#include <utility>

/// Owns the component it holds. The pointer inside stays at one address for the
/// slot's life, and components keep that address (`address()`), so that they follow
/// whatever the slot holds later. The slot is emptied before what it held is
/// destroyed, so that nothing reaching through the address finds a component half gone.
template <class T>
class ComponentSlot {
public:
    ComponentSlot() = default;
    ComponentSlot(const ComponentSlot&) = delete;
    ComponentSlot& operator=(const ComponentSlot&) = delete;
    ~ComponentSlot() { reset(); }

    /// Destroys what the slot holds, then holds `component` (null: nothing).
    void reset(T* component = nullptr) {
        delete std::exchange(held, nullptr);
        held = component;
    }
    ComponentSlot& operator=(T* component) {
        reset(component);
        return *this;
    }

    T* get() const { return held; }
    T* operator->() const { return held; }
    T& operator*() const { return *held; }
    bool operator==(std::nullptr_t) const { return held == nullptr; }
    /// Where the pointer is kept, for the components that follow the slot; they read
    /// it, only the slot changes it.
    T* const* address() const { return &held; }
    /// The pointer itself, for a loader that follows the file manager the slot holds.
    T* const& pointer() const { return held; }

private:
    T* held = nullptr;
};
