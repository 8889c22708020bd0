/*
 * Routes a register read or write by what the address space says the pointer is. Plain host memory
 * is copied directly, and a pointer into a reserved block where nothing is mapped stops the
 * program. A mapped address that is RAM goes through the frame pool, and any other goes to the bus
 * device whose window holds the physical address.
 */
#include "sandbox/machine/RegisterAccess.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sandbox {

namespace {

// Marked noreturn, so neither caller needs a value after the call.
[[noreturn]] void strayAccess(const void* pointer) {
    std::fprintf(stderr, "sandbox: register access at %p inside a reserved block where nothing is mapped\n", pointer);
    std::abort();
}

}  // namespace

std::uint32_t RegisterAccess::read(const void* pointer, unsigned width) {
    std::uint32_t value = 0;
    PointerTarget target = addresses.resolve(pointer);
    if (target.kind == PointerTarget::hostMemory) {
        // Only width bytes are copied into the first bytes of value, which starts at zero, so a
        // 1-byte read leaves the other bytes zero.
        std::memcpy(&value, pointer, width);
    } else if (target.kind == PointerTarget::unmapped) {
        strayAccess(pointer);
    } else if (frames.isRam(target.physical, width)) {
        frames.read(target.physical, &value, width);
    } else if (std::uint32_t offset = 0; DeviceModel* device = bus.deviceAt(target.physical, offset)) {
        value = device->readRegister(offset, width);
    }
    return value;
}

void RegisterAccess::write(void* pointer, std::uint32_t value, unsigned width) {
    PointerTarget target = addresses.resolve(pointer);
    if (target.kind == PointerTarget::hostMemory) {
        std::memcpy(pointer, &value, width);
    } else if (target.kind == PointerTarget::unmapped) {
        strayAccess(pointer);
    } else if (frames.isRam(target.physical, width)) {
        frames.write(target.physical, &value, width);
    } else if (std::uint32_t offset = 0; DeviceModel* device = bus.deviceAt(target.physical, offset)) {
        device->writeRegister(offset, value, width);
    }
}

}  // namespace sandbox
