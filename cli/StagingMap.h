// Where a boot put everything in the machine's physical memory: the pages the pool
// took and the destination of every range of the chain, for tembrel's --map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/KernelFacts.h"
#include "sandbox/machine/Machine.h"

struct StagingMap {
    struct Area {
        std::uint32_t start;
        std::uint32_t size;
    };
    /// A page of the pool, by what it holds: "tag", "payload", "hand-over",
    /// "2nd bootloader" or "stack".
    struct Page {
        std::uint32_t physical;
        std::string kind;
        bool conflict = false;
    };
    /// Ranges next to each other in walk order and in memory, of one kind:
    /// "segment", "zero-fill", "symbol block" or "image".
    struct Run {
        std::size_t firstRange;
        std::size_t lastRange;
        std::uint32_t start;  // where the walk writes, the destination rule applied
        std::uint32_t size;
        std::string kind;
        bool conflict = false;
        std::uint32_t linked;  // where its first range was linked

        bool ofKernel() const { return kind != "image"; }
    };

    std::string machine;
    std::vector<Area> banks;
    Area installed{};
    std::uint32_t pageSize = 4096;
    std::vector<Page> pages;
    std::vector<Run> runs;
    /// The entry point and the kernel's span; unset when the hand-over page is not filled.
    std::optional<KernelFacts> kernel;
    /// The free RAM from the end of the highest range to the first pool page above it,
    /// or to the end of the installed RAM; of size 0 when there is none.
    Area headroom{};
    /// What the check before the switch said when it refused the chain; empty when
    /// the chain passed it.
    std::string refusal;
};

/// Builds the map of what the machine's staging trace holds: the pool's pages, and
/// the links of the chain where the walk writes them, each of the kind the loader
/// reported, the kernel's entry and span, and the headroom. The links and pages a
/// refusal of the check names are marked.
StagingMap buildStagingMap(const sandbox::Machine& machine);
