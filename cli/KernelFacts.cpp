#include "cli/KernelFacts.h"

#include <algorithm>

#include "memory/DestinationRule.h"

namespace {

using Range = sandbox::StagingTrace::Range;

/// The smallest span that holds `span` and [start, start + size).
KernelFacts::Span widened(const std::optional<KernelFacts::Span>& span, std::uint32_t start, std::uint32_t size) {
    std::uint64_t end = std::uint64_t{start} + size;
    if (!span) return {start, end};
    return {std::min(span->start, start), std::max(span->end, end)};
}

}  // namespace

std::optional<KernelFacts> kernelFacts(sandbox::Machine& machine) {
    const sandbox::StagingTrace& trace = machine.traces.staging;
    std::optional<std::uint32_t> handover = trace.page(StagingObserver::Page::handover);
    // The hand-over block opens with the entry the second-stage loader jumps to.
    std::optional<std::uint32_t> entry = handover ? machine.frames.readWord(*handover) : std::nullopt;
    if (!entry) return std::nullopt;
    DestinationRule rule = sandbox::destinationRule(machine.profile);
    std::optional<KernelFacts::Span> linked, written;
    for (const Range& r : trace.ranges) {
        if (r.kind == StagingObserver::Range::image) continue;
        linked = widened(linked, r.start, r.size);
        written = widened(written, walkDestination(rule, r.start), r.size);
    }
    if (!linked) return std::nullopt;
    std::uint32_t ramStart = machine.profile.banks()[0].start;
    return KernelFacts{*entry, walkDestination(rule, *entry), *linked, *written,
                       {ramStart, std::uint64_t{ramStart} + machine.profile.ramSize}};
}
