// Physical windows through whatever memory manager a slot holds: the boot controller's
// member, so that a UART console kept from an earlier attempt maps through this one's.
#pragma once

#include "console/PhysicalMapper.h"

class MemoryManager;

class MemorySlotMapper : public PhysicalMapper {
public:
    explicit MemorySlotMapper(MemoryManager* const* slot) : slot(slot) {}

    /// Null while the slot is empty.
    [[nodiscard]] void* mapPhysical(std::uint32_t physical, std::uint32_t length, std::uint32_t protect) override;
    /// Nothing while the slot is empty: at exit the manager is gone first, and its
    /// mappings end with the process.
    void unmap(void* pointer) override;

private:
    MemoryManager* const* slot;
};
