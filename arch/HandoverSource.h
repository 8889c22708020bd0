// What the hand-over page takes from the boot core: the kernel's arguments and the
// platform the user chose. The boot core implements it and hands it to the back end.
#pragma once

#include <cstdint>

struct BootInfo;

class HandoverSource {
public:
    virtual ~HandoverSource() = default;

    /// Writes the kernel's argument vector at `argv` (physically `argvPhysical`) within
    /// `capacity` bytes; returns the argument count.
    [[nodiscard]] virtual std::int32_t buildKernelArguments(std::uint8_t* argv, std::uint32_t argvPhysical,
                                                            std::uint32_t capacity) = 0;
    /// Fills the frame-buffer fields and the processor and machine codes of `info`.
    virtual void describePlatform(BootInfo& info) const = 0;
};
