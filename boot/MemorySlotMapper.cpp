/*
 * Reads the slot on every call, so mapping follows whichever memory manager the slot holds at that
 * moment.
 */
#include "boot/MemorySlotMapper.h"

#include "memory/MemoryManager.h"

void* MemorySlotMapper::mapPhysical(std::uint32_t physical, std::uint32_t length, std::uint32_t protect) {
    return *slot != nullptr ? (*slot)->mapPhysical(physical, length, protect) : nullptr;
}

void MemorySlotMapper::unmap(void* pointer) {
    if (*slot != nullptr) (*slot)->unmap(pointer);
}
