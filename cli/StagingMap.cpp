#include "cli/StagingMap.h"

#include <algorithm>

#include "host/CodePage.h"
#include "memory/DestinationRule.h"

namespace {

using PageKind = StagingObserver::Page;

const char* pageKindName(PageKind kind) {
    switch (kind) {
        case PageKind::tag: return "tag";
        case PageKind::payload: return "payload";
        case PageKind::handover: return "hand-over";
        case PageKind::loader: return "2nd bootloader";
        case PageKind::stack: return "stack";
    }
    return "tag";
}

/// The pool's pages, each once for each kind it holds: the chain's, then the fixed
/// pages of the jump.
void addPages(StagingMap& map, const sandbox::StagingTrace& trace) {
    for (PageKind kind : {PageKind::tag, PageKind::payload, PageKind::handover, PageKind::loader, PageKind::stack}) {
        for (const sandbox::StagingTrace::Page& p : trace.pages) {
            std::uint32_t page = p.physical & ~(map.pageSize - 1);
            bool known = std::any_of(map.pages.begin(), map.pages.end(), [&](const StagingMap::Page& m) {
                return m.physical == page && m.kind == pageKindName(kind);
            });
            if (p.kind == kind && !known) map.pages.push_back({page, pageKindName(kind)});
        }
    }
}

/// Joins a link to the last run when it follows it in memory and is of its kind and
/// its standing with the check.
void addLink(StagingMap& map, std::size_t index, std::uint32_t start, const StagingObserver::Link& link,
             bool conflict) {
    std::string kind = sandbox::rangeKindName(link.kind);
    if (!map.runs.empty()) {
        StagingMap::Run& last = map.runs.back();
        if (last.kind == kind && last.conflict == conflict && last.start + last.size == start) {
            last.lastRange = index;
            last.size += link.size;
            return;
        }
    }
    map.runs.push_back({index, index, start, link.size, kind, conflict, link.start});
}

/// The free RAM a kernel could grow into: from the end of the highest range up to
/// the first pool page there, or to the end of the installed RAM.
StagingMap::Area headroomOf(const StagingMap& map) {
    std::uint64_t top = 0;
    for (const StagingMap::Run& r : map.runs) top = std::max(top, std::uint64_t{r.start} + r.size);
    std::uint64_t limit = std::uint64_t{map.installed.start} + map.installed.size;
    for (const StagingMap::Page& p : map.pages) {
        if (p.physical >= top) limit = std::min<std::uint64_t>(limit, p.physical);
    }
    if (map.runs.empty() || top >= limit) return {};
    return {static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(limit - top)};
}

void markRefusal(StagingMap& map, const sandbox::StagingTrace::Refusal& refusal) {
    map.refusal = host::toUtf8(refusal.report);
    for (std::uint32_t page : refusal.pages) {
        for (StagingMap::Page& p : map.pages) p.conflict |= p.physical == (page & ~(map.pageSize - 1));
    }
}

}  // namespace

StagingMap buildStagingMap(const sandbox::Machine& machine) {
    const sandbox::MachineProfile& profile = machine.profile;
    const sandbox::StagingTrace& trace = machine.traces.staging;
    DestinationRule rule = sandbox::destinationRule(profile);
    StagingMap map;
    map.machine = host::toUtf8(profile.name);
    for (const facts::DramBank& bank : profile.banks()) {
        if (bank.size != 0) map.banks.push_back({bank.start, bank.size});
    }
    map.installed = {profile.banks()[0].start, profile.ramSize};
    addPages(map, trace);
    std::vector<std::size_t> conflicts;
    if (trace.refusal) conflicts = trace.refusal->ranges;
    for (std::size_t i = 0; i < trace.links.size(); ++i) {
        const StagingObserver::Link& link = trace.links[i];
        bool conflict = std::find(conflicts.begin(), conflicts.end(), i) != conflicts.end();
        addLink(map, i, walkDestination(rule, link.start), link, conflict);
    }
    if (trace.refusal) markRefusal(map, *trace.refusal);
    map.kernel = kernelFacts(machine);
    map.headroom = headroomOf(map);
    return map;
}
