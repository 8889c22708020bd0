/*
 * Records the boot loader's staging reports into the current machine's trace through one observer,
 * which recordStaging installs. Each report looks the trace up through machine() when it arrives,
 * so after a reset the reports land in the new machine. A failed boot's reason is kept apart from
 * the staging trace.
 */
#include "sandbox/machine/StagingTrace.h"

#include "sandbox/machine/Machine.h"

namespace sandbox {

namespace {

/// Writes every report into the current machine's trace, so that it follows a reset.
class Recorder final : public StagingObserver {
public:
    // Starting a staging empties every field, so reports from an earlier staging never mix with
    // this one.
    void stagingBegun() override { trace() = {}; }
    void chainStarted(std::uint32_t physical) override { trace().chain = physical; }
    void rangeStaged(Range kind, std::uint32_t start, std::uint32_t size) override {
        trace().ranges.push_back({kind, start, size});
    }
    void linkMade(const Link& link) override { trace().links.push_back(link); }
    void pageUsed(Page kind, std::uint32_t physical) override { trace().pages.push_back({kind, physical}); }
    void entryPrepared(const Entry& entry) override { trace().entry = entry; }
    void chainRefused(const Refusal& refusal) override {
        // The refusal's spans are copied into vectors the trace owns.
        trace().refusal = StagingTrace::Refusal{refusal.report, {refusal.ranges.begin(), refusal.ranges.end()},
                                                {refusal.pages.begin(), refusal.pages.end()}};
    }
    void bootFailed(const char16_t* reason) override { machine().traces.failedBoots.emplace_back(reason); }

private:
    static StagingTrace& trace() { return machine().traces.staging; }
};

Recorder recorder;

}  // namespace

// Scans all pages and keeps the last match, so a kind reported twice yields its later address; no
// match gives an empty optional.
std::optional<std::uint32_t> StagingTrace::page(StagingObserver::Page kind) const {
    std::optional<std::uint32_t> found;
    for (const Page& p : pages) {
        if (p.kind == kind) found = p.physical;
    }
    return found;
}

const char* rangeKindName(StagingObserver::Range kind) {
    switch (kind) {
        case StagingObserver::Range::segment: return "segment";
        case StagingObserver::Range::zeroFill: return "zero-fill";
        case StagingObserver::Range::symbolBlock: return "symbol block";
        case StagingObserver::Range::image: return "image";
        case StagingObserver::Range::tagList: return "tagged list";
    }
    // Reached only for a value outside the enumerators; it reads as a segment.
    return "segment";
}

void recordStaging() { StagingObserver::installed = &recorder; }

}  // namespace sandbox
