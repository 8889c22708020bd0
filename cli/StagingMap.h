// Where a boot put everything in the machine's physical memory: the pages the pool
// took and the destination of every range of the chain, for tembrel's --map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
    };

    std::string machine;
    std::vector<Area> banks;
    Area installed{};
    std::uint32_t pageSize = 4096;
    std::vector<Page> pages;
    std::vector<Run> runs;
    /// What the check before the switch said when it refused the chain; empty when
    /// the chain passed it.
    std::string refusal;
};

/// The pages the walk reads besides the chain.
struct FixedPages {
    std::optional<std::uint32_t> handover;
    std::optional<std::uint32_t> loader;
    std::optional<std::uint32_t> stackPointer;
};

/// Builds the map of the chain from `tagChain` in the machine's memory. `transcript`
/// is what the Console printed during the staging: the loader's lines tell segments,
/// the symbol block and the image apart. When the check before the switch `refused`
/// the chain, its report names the conflicting ranges and pages, which the map marks.
StagingMap buildStagingMap(sandbox::Machine& machine, std::uint32_t tagChain, const FixedPages& fixed,
                           const std::string& transcript, bool refused);

/// The fixed pages of a boot the check refused, where no switch record holds them:
/// the loader's and the stack's from the Console, the hand-over page from memory.
FixedPages fixedPagesOfRefusal(sandbox::Machine& machine, const std::string& transcript);
