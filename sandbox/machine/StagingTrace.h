// What the boot loader reported of its staging, as the machine's trace: the ranges
// as the loader announced them and the links it made of them, the pool pages by what
// they hold, the kernel's entry, and the refusal of the check before the switch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "memory/StagingObserver.h"

namespace sandbox {

struct StagingTrace {
    struct Range {
        StagingObserver::Range kind;
        std::uint32_t start;  // as linked
        std::uint32_t size;
    };
    using Link = StagingObserver::Link;
    using Entry = StagingObserver::Entry;
    struct Page {
        StagingObserver::Page kind;
        std::uint32_t physical;  // an address inside the page
    };
    struct Refusal {
        std::u16string report;
        std::vector<std::size_t> ranges;
        std::vector<std::uint32_t> pages;
    };

    /// The chain's first tag; unset until the loader starts one.
    std::optional<std::uint32_t> chain;
    std::vector<Range> ranges;
    /// The chain's links in walk order; a refusal names them by their place here.
    std::vector<Link> links;
    std::vector<Page> pages;
    /// How the kernel is entered; unset until the hand-over page is filled.
    std::optional<Entry> entry;
    std::optional<Refusal> refusal;

    /// The last page reported as `kind`.
    std::optional<std::uint32_t> page(StagingObserver::Page kind) const;
};

/// The name a map or a report gives a kind of range: "segment", "zero-fill",
/// "symbol block", "image" or "tagged list".
const char* rangeKindName(StagingObserver::Range kind);

/// Makes the boot loader's staging reports, and the reasons of failed boots, land in
/// the traces of the current machine.
void recordStaging();

}  // namespace sandbox
