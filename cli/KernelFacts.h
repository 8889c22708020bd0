// What a look at a kernel tells of it: where it is entered, what it spans and whether
// that lies in the RAM the machine has. Built from what the loader reported of its
// staging and of the hand-over, so that it holds for any kernel format the loader
// stages.
#pragma once

#include <cstdint>
#include <optional>

#include "sandbox/machine/Machine.h"

struct KernelFacts {
    /// Addresses [start, end); `end` is 64-bit so that a span may reach 4 GiB.
    struct Span {
        std::uint32_t start;
        std::uint64_t end;

        std::uint64_t size() const { return end - start; }
        bool holds(const Span& other) const { return other.start >= start && other.end <= end; }
    };

    std::uint32_t entry;    // as linked, as the hand-over gives it to the second-stage loader
    std::uint32_t enteredAt;  // where that loader jumps: the destination rule applied
    Span linked;            // the kernel's ranges (not the image) as linked
    Span written;           // where the second-stage loader writes them
    Span installed;         // the machine's installed RAM

    bool fits() const { return installed.holds(written); }
};

/// The facts of the kernel the current machine's staging trace holds, once the
/// hand-over page is filled; nothing before that, or when the loader reported no range.
std::optional<KernelFacts> kernelFacts(const sandbox::Machine& machine);
