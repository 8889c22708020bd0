/*
 * Derives the kernel facts from the machine's staging trace. Every reported range except the image
 * widens the linked span. The same range, with its start moved by the profile's destination rule,
 * widens the written span. There are no facts before the trace holds an entry, or when no kernel
 * range was staged.
 */
#include "cli/KernelFacts.h"

#include <algorithm>

#include "memory/DestinationRule.h"

namespace {

using Range = sandbox::StagingTrace::Range;

/// The smallest span that holds `span` and [start, start + size).
KernelFacts::Span widened(const std::optional<KernelFacts::Span>& span, std::uint32_t start, std::uint32_t size) {
    // The end is summed in 64 bits, so a range that ends at 4 GiB does not wrap to 0.
    std::uint64_t end = std::uint64_t{start} + size;
    if (!span) return {start, end};
    return {std::min(span->start, start), std::max(span->end, end)};
}

}  // namespace

std::optional<KernelFacts> kernelFacts(const sandbox::Machine& machine) {
    const sandbox::StagingTrace& trace = machine.traces.staging;
    if (!trace.entry) return std::nullopt;
    std::uint32_t entry = trace.entry->entry;
    DestinationRule rule = sandbox::destinationRule(machine.profile);
    std::optional<KernelFacts::Span> linked, written;
    for (const Range& r : trace.ranges) {
        if (r.kind == StagingObserver::Range::image) continue;
        linked = widened(linked, r.start, r.size);
        written = widened(written, walkDestination(rule, r.start), r.size);
    }
    if (!linked) return std::nullopt;
    // Installed RAM is taken as ramSize bytes from the start of the profile's first bank.
    std::uint32_t ramStart = machine.profile.banks()[0].start;
    return KernelFacts{entry, walkDestination(rule, entry), *linked, *written,
                       {ramStart, std::uint64_t{ramStart} + machine.profile.ramSize}};
}
