// What a staging puts where and how a boot ends, told as it happens, beside the
// Console's lines.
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

    /// A link of the chain as the loader made it, in the order the second-stage loader
    /// walks them: `size` bytes of `kind` linked at `start`, copied or, for a zero-fill
    /// link, cleared.
    struct Link {
        Range kind;
        std::uint32_t start;
        std::uint32_t size;
    };
    /// What the second-stage loader enters the kernel with: the entry as linked and
    /// the first three argument registers.
    struct Entry {
        std::uint32_t entry;
        std::uint32_t r0;
        std::uint32_t r1;
        std::uint32_t r2;
    };
    /// The check before the switch refused the chain: the line it printed, the links
    /// it names (their places in the chain, as the loader reported them) and the pages
    /// it names (physical).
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
    /// The next link of the chain.
    virtual void linkMade(const Link& link) = 0;
    /// A pool page that holds `kind`, by a physical address inside it.
    virtual void pageUsed(Page kind, std::uint32_t physical) = 0;
    /// The hand-over page is filled: the kernel is entered with `entry`.
    virtual void entryPrepared(const Entry& entry) = 0;
    virtual void chainRefused(const Refusal& refusal) = 0;
    /// The attempt failed with `reason`, the text of its "BOOT FAILED" box.
    virtual void bootFailed(const char16_t* reason) = 0;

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
