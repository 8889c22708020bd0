#include "cli/StagingMap.h"

#include <algorithm>
#include <regex>

#include "arch/BootInfo.h"
#include "cli/StagingTranscript.h"
#include "host/CodePage.h"
#include "memory/DestinationRule.h"
#include "sandbox/processor/ChainWalk.h"

namespace {

/// What a range as linked belongs to, by the loader's announced areas.
std::string kindOf(const std::vector<StagedArea>& areas, const PageTag& tag) {
    if (tag.src == PageTag::zeroFill) return "zero-fill";
    for (const StagedArea& a : areas) {
        if (tag.dst >= a.start && tag.dst - a.start < a.size && a.kind != "zero-fill") return a.kind;
    }
    return "segment";
}

/// Every number after "range " in the check's report.
std::vector<std::size_t> namedRanges(const std::string& report) {
    std::vector<std::size_t> ranges;
    std::regex pattern("range ([0-9]+)");
    for (auto it = std::sregex_iterator(report.begin(), report.end(), pattern); it != std::sregex_iterator(); ++it) {
        ranges.push_back(std::stoul((*it)[1]));
    }
    return ranges;
}

/// Every page the report names ("page 0x...").
std::vector<std::uint32_t> namedPages(const std::string& report) {
    std::vector<std::uint32_t> pages;
    std::regex pattern("page (0x[0-9a-f]{8})");
    for (auto it = std::sregex_iterator(report.begin(), report.end(), pattern); it != std::sregex_iterator(); ++it) {
        pages.push_back(static_cast<std::uint32_t>(std::stoul((*it)[1], nullptr, 16)));
    }
    return pages;
}

void addPage(StagingMap& map, std::uint32_t physical, const std::string& kind) {
    std::uint32_t page = physical & ~(map.pageSize - 1);
    for (const StagingMap::Page& p : map.pages) {
        if (p.physical == page && p.kind == kind) return;
    }
    map.pages.push_back({page, kind});
}

/// Joins a range to the last run when it follows it in memory and is of its kind and
/// its standing with the check.
void addRange(StagingMap& map, std::size_t index, std::uint32_t start, std::uint32_t size, const std::string& kind,
              bool conflict) {
    if (!map.runs.empty()) {
        StagingMap::Run& last = map.runs.back();
        if (last.kind == kind && last.conflict == conflict && last.start + last.size == start) {
            last.lastRange = index;
            last.size += size;
            return;
        }
    }
    map.runs.push_back({index, index, start, size, kind, conflict});
}

void markConflictingPages(StagingMap& map) {
    for (std::uint32_t page : namedPages(map.refusal)) {
        for (StagingMap::Page& p : map.pages) p.conflict |= p.physical == page;
    }
}

}  // namespace

StagingMap buildStagingMap(sandbox::Machine& machine, std::uint32_t tagChain, const FixedPages& fixed,
                           const std::string& transcript, bool refused) {
    const sandbox::MachineProfile& profile = machine.profile;
    DestinationRule rule = sandbox::destinationRule(profile);
    StagingMap map;
    map.machine = host::toUtf8(profile.name);
    for (const facts::DramBank& bank : profile.banks()) {
        if (bank.size != 0) map.banks.push_back({bank.start, bank.size});
    }
    map.installed = {profile.banks()[0].start, profile.ramSize};
    std::vector<StagedArea> areas = stagedAreas(transcript);
    if (refused) map.refusal = checkReport(transcript);
    std::vector<std::size_t> conflicts = namedRanges(map.refusal);
    sandbox::ChainWalk walk = sandbox::walkChain(machine.frames, tagChain);
    for (std::size_t i = 0; i < walk.ranges.size(); ++i) {
        const sandbox::StagedRange& range = walk.ranges[i];
        addPage(map, range.tagPhysical, "tag");
        if (range.tag.src != PageTag::zeroFill) addPage(map, range.tag.src, "payload");
        bool conflict = std::find(conflicts.begin(), conflicts.end(), i) != conflicts.end();
        addRange(map, i, walkDestination(rule, range.tag.dst), range.tag.len, kindOf(areas, range.tag), conflict);
    }
    if (fixed.handover) addPage(map, *fixed.handover, "hand-over");
    if (fixed.loader) addPage(map, *fixed.loader, "2nd bootloader");
    if (fixed.stackPointer) addPage(map, *fixed.stackPointer - map.pageSize, "stack");
    markConflictingPages(map);
    return map;
}

FixedPages fixedPagesOfRefusal(sandbox::Machine& machine, const std::string& transcript) {
    FixedPages pages{std::nullopt, loaderPage(transcript), loaderStack(transcript)};
    // The hand-over block points into its own page: argv and BootInfo follow it.
    for (const sandbox::CommittedFrame& frame : machine.frames.committedFrames()) {
        std::optional<std::uint32_t> argv = machine.frames.readWord(frame.physical + offsetof(HandoverBlock, argv));
        std::optional<std::uint32_t> info = machine.frames.readWord(frame.physical + offsetof(HandoverBlock, bootInfo));
        if (argv == frame.physical + argumentAreaOffset && info == frame.physical + offsetof(HandoverBlock, info)) {
            pages.handover = frame.physical;
        }
    }
    return pages;
}
