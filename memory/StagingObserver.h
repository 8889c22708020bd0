// What a staging puts where, told as it happens, beside the Console's lines.
//
// The Console speaks to a person and may be a serial line no one reads back; a host
// that shows the staging (a map of the pages and ranges) listens here instead. On the
// handheld no one listens: the slot stays empty and a report is one test of a null
// pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class StagingObserver {
public:
    /// What a range of the chain holds.
    enum class Range : std::uint8_t { segment, zeroFill, symbolBlock, image, tagList };
    /// What a page of the pool holds.
    enum class Page : std::uint8_t { tag, payload, handover, loader, stack };

    /// The check before the switch refused the chain: the line it printed, the ranges
    /// it names (by walk order) and the pages it names (physical).
    struct Refusal {
        const char16_t* report;
        std::span<const std::size_t> ranges;
        std::span<const std::uint32_t> pages;
    };

    /// A new staging begins: what an earlier attempt reported is void.
    virtual void stagingBegun() = 0;
    /// The chain's first tag, at `physical`.
    virtual void chainStarted(std::uint32_t physical) = 0;
    /// A range as the loader announced it: linked at `start`, `size` bytes.
    virtual void rangeStaged(Range kind, std::uint32_t start, std::uint32_t size) = 0;
    /// A pool page that holds `kind`, by a physical address inside it.
    virtual void pageUsed(Page kind, std::uint32_t physical) = 0;
    virtual void chainRefused(const Refusal& refusal) = 0;

    /// The listener of this process; null unless a host installed one.
    static inline StagingObserver* installed = nullptr;

protected:
    ~StagingObserver() = default;
};

/// Calls `report` on the installed observer, if there is one.
template <class Report>
void reportStaging(Report report) {
    if (StagingObserver* observer = StagingObserver::installed) report(*observer);
}
