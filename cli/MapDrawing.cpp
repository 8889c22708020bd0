/*
 * Builds the staging map's SVG text from a StagingMap in a fixed vertical order: a title, an
 * overview panel of all DRAM, a staging panel scaled to the staged window, a kernel inset at a
 * finer scale, a colour legend, and any refusal lines. Each part appends to one body stream and
 * advances a shared y coordinate through the int reference passed along. drawStagingMap reads the
 * final y only after all parts are drawn, because it sizes the SVG header that wraps the body.
 * writeStagingMap hands the finished text to the map file writer.
 */
#include "cli/MapDrawing.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "cli/MapFile.h"
#include "cli/MapPanel.h"

namespace {

using namespace svg;

std::vector<Panel::Bar> memoryBars(const StagingMap& map) {
    std::vector<Panel::Bar> bars;
    for (const StagingMap::Area& bank : map.banks) {
        // Each bank's note gives its start and size; drawStaging clears these notes again, because
        // there the banks are clipped to the staged window.
        bars.push_back({bank.start, bank.size, "DRAM bank", false, hexAddress(bank.start) + " " + sizeText(bank.size)});
    }
    return bars;
}

/// The MiB-aligned addresses that hold every page, every run and the headroom.
std::pair<std::uint64_t, std::uint64_t> stagedExtent(const StagingMap& map) {
    // Starting with low above high means that nothing has been seen yet. Sums are taken in 64
    // bits, so an area that ends at the top of the 32-bit space cannot wrap to a small value.
    std::uint64_t low = UINT64_MAX, high = 0;
    if (map.headroom.size != 0) {
        low = map.headroom.start;
        high = std::uint64_t{map.headroom.start} + map.headroom.size;
    }
    for (const StagingMap::Page& p : map.pages) {
        low = std::min<std::uint64_t>(low, p.physical);
        high = std::max<std::uint64_t>(high, std::uint64_t{p.physical} + map.pageSize);
    }
    for (const StagingMap::Run& r : map.runs) {
        low = std::min<std::uint64_t>(low, r.start);
        high = std::max<std::uint64_t>(high, std::uint64_t{r.start} + r.size);
    }
    // With no headroom, pages or runs, low is still above high, so the window falls back to the
    // first MiB of installed RAM.
    if (low > high) return {map.installed.start, mebibyte};
    // Example: pages from 0xA0123000 to 0xA0456000 give low 0xA0100000 and high 0xA0500000, which
    // is a 4 MiB window.
    low &= ~(mebibyte - 1);
    high = (high + mebibyte - 1) & ~(mebibyte - 1);
    return {low, high - low};
}

/// The addresses the kernel's own ranges take, with its entry point; nothing when the
/// chain holds none of them.
std::optional<std::pair<std::uint64_t, std::uint64_t>> kernelExtent(const StagingMap& map) {
    // Only runs for which ofKernel holds count. The entry point can widen a range that was found,
    // but it cannot create one on its own.
    std::uint64_t low = UINT64_MAX, high = 0;
    for (const StagingMap::Run& r : map.runs) {
        if (!r.ofKernel()) continue;
        low = std::min<std::uint64_t>(low, r.start);
        high = std::max<std::uint64_t>(high, std::uint64_t{r.start} + r.size);
    }
    if (low > high) return std::nullopt;
    if (map.kernel) {
        low = std::min<std::uint64_t>(low, map.kernel->enteredAt);
        // The +1 keeps the entry byte inside the half-open range, so an entry at the last run's
        // end still falls within it.
        high = std::max<std::uint64_t>(high, std::uint64_t{map.kernel->enteredAt} + 1);
    }
    return std::pair{low, high};
}

std::string runLabel(const StagingMap::Run& run) {
    // Example: a run of ranges 3 to 5 reads "ranges 3-5", and a run of range 3 alone reads "range
    // 3".
    return run.firstRange == run.lastRange
               ? "range " + std::to_string(run.firstRange)
               : "ranges " + std::to_string(run.firstRange) + "-" + std::to_string(run.lastRange);
}

/// What a run is and where it goes; where the loader moves it, also where it was linked.
std::string runNote(const StagingMap::Run& run) {
    std::string note = run.kind + " " + hexAddress(run.start) + "+" + sizeText(run.size);
    return run.linked != run.start ? note + ", linked " + hexAddress(run.linked) : note;
}

void drawOverview(std::ostringstream& out, int& y, const StagingMap& map, std::pair<std::uint64_t, std::uint64_t> staged) {
    // The panel spans every DRAM bank and also the staged window, so the staged bar lies inside
    // the panel even if staging reaches outside the banks.
    std::uint64_t low = UINT64_MAX, high = 0;
    for (const StagingMap::Area& bank : map.banks) {
        low = std::min<std::uint64_t>(low, bank.start);
        high = std::max<std::uint64_t>(high, std::uint64_t{bank.start} + bank.size);
    }
    low = std::min(low, staged.first);
    high = std::max(high, staged.first + staged.second);
    Panel panel(out, y, low, high - low);
    panel.heading("overview", "Physical memory");
    panel.row("DRAM banks", memoryBars(map));
    panel.row("installed RAM", {{map.installed.start, map.installed.size, "installed RAM", false,
                                 sizeText(map.installed.size)}});
    // This bar marks the addresses that the staging panel below zooms in on.
    panel.row("staged (below)", {{staged.first, staged.second, "staged", false, hexAddress(staged.first) + "+" +
                                                                                   sizeText(staged.second)}});
    panel.axis();
}

void drawPages(Panel& panel, const StagingMap& map) {
    // Tag and payload pages each share one row because there may be many of them. The row label
    // counts them and turns red if any of them conflicts.
    for (const char* kind : {"tag", "payload"}) {
        std::vector<Panel::Bar> bars;
        bool conflict = false;
        for (const StagingMap::Page& p : map.pages) {
            if (p.kind != kind) continue;
            bars.push_back({p.physical, map.pageSize, kind, p.conflict, ""});
            conflict |= p.conflict;
        }
        panel.row(std::string(kind) + " pages (" + std::to_string(bars.size()) + ")", bars, conflict);
    }
    // One row for each fixed page, so that their notes do not run over each other.
    for (const StagingMap::Page& p : map.pages) {
        // Every other kind of page gets its own row, with its address as the note.
        if (p.kind == "tag" || p.kind == "payload") continue;
        panel.row(p.kind + " page", {{p.physical, map.pageSize, p.kind, p.conflict, hexAddress(p.physical)}}, p.conflict);
    }
}

void drawHeadroom(Panel& panel, const StagingMap::Area& headroom) {
    // When the size is zero, a text row gives the reason in place of an empty bar.
    if (headroom.size == 0) {
        panel.textRow("headroom", "none: the ranges reach a pool page or the end of the installed RAM");
        return;
    }
    std::uint64_t end = std::uint64_t{headroom.start} + headroom.size;
    panel.row("headroom", {{headroom.start, headroom.size, "headroom", false,
                            "headroom " + roughSize(headroom.size) + ", " + hexAddress(headroom.start) + "-" + hexAddress(end)}});
}

void drawStaging(std::ostringstream& out, int& y, const StagingMap& map, std::pair<std::uint64_t, std::uint64_t> staged) {
    // The panel covers only the staged window, so banks and installed RAM are clipped to it. The
    // bank notes are dropped because they describe whole banks.
    Panel panel(out, y, staged.first, staged.second);
    panel.heading("staging", "Staging: the pool's pages, the kernel, the image and the headroom");
    std::vector<Panel::Bar> banks = panel.clipped(memoryBars(map));
    for (Panel::Bar& bank : banks) bank.note.clear();
    panel.row("DRAM banks", banks);
    panel.row("installed RAM", panel.clipped({{map.installed.start, map.installed.size, "installed RAM", false, ""}}));
    drawPages(panel, map);
    // All kernel runs collapse into one bar here, which is red if any kernel run conflicts. Their
    // detail follows in the kernel inset.
    if (std::optional<std::pair<std::uint64_t, std::uint64_t>> kernel = kernelExtent(map)) {
        bool conflict = std::any_of(map.runs.begin(), map.runs.end(),
                                    [](const StagingMap::Run& r) { return r.ofKernel() && r.conflict; });
        std::uint64_t size = kernel->second - kernel->first;
        panel.row("kernel (inset below)",
                  {{kernel->first, size, "kernel", conflict, "kernel " + hexAddress(kernel->first) + "+" + sizeText(size)}});
    }
    for (const StagingMap::Run& run : map.runs) {
        // Each run that is not part of the kernel gets a row labelled with its range numbers.
        if (!run.ofKernel()) panel.row(runLabel(run), {{run.start, run.size, run.kind, run.conflict, runNote(run)}}, run.conflict);
    }
    drawHeadroom(panel, map.headroom);
    panel.axis();
}

/// Where two of the kernel's runs cover the same bytes.
std::vector<Panel::Bar> overlaps(const std::vector<const StagingMap::Run*>& runs) {
    // Each pair is compared once (j > i), and the shared part runs from the later start to the
    // earlier end. Example: 0x1000+0x3000 and 0x3000+0x2000 give an overlap from 0x3000 to 0x4000.
    std::vector<Panel::Bar> bars;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        for (std::size_t j = i + 1; j < runs.size(); ++j) {
            std::uint64_t start = std::max(runs[i]->start, runs[j]->start);
            std::uint64_t end = std::min(std::uint64_t{runs[i]->start} + runs[i]->size,
                                         std::uint64_t{runs[j]->start} + runs[j]->size);
            if (start < end) bars.push_back({start, end - start, "overlap", true, ""});
        }
    }
    return bars;
}

/// The kernel's own ranges at a scale where a gap or an overlap of a few KiB shows:
/// all of them on one row, overlaps in red, then each run on its own row, and the
/// entry point across them.
void drawKernel(std::ostringstream& out, int& y, const StagingMap& map) {
    std::optional<std::pair<std::uint64_t, std::uint64_t>> extent = kernelExtent(map);
    // Without kernel runs the inset is left out entirely, and y does not move.
    if (!extent) return;
    // roundedOut widens the range to whole tick steps, so the axis starts and ends on a tick.
    auto [base, span] = roundedOut(extent->first, extent->second);
    Panel panel(out, y, base, span);
    panel.heading("kernel", "The kernel's ranges in walk order, at KiB scale");
    std::vector<const StagingMap::Run*> runs;
    std::vector<Panel::Bar> all;
    for (const StagingMap::Run& run : map.runs) {
        if (!run.ofKernel()) continue;
        runs.push_back(&run);
        // Bars on the combined row keep their kind's colour. The overlap bars are appended after
        // them, so they draw on top in red.
        all.push_back({run.start, run.size, run.kind, false, ""});
    }
    // The marker row comes before the runs' rows because axis draws its dashed line from the
    // marker down through every row added after it.
    if (map.kernel) {
        std::string text = "entry " + hexAddress(map.kernel->enteredAt);
        if (map.kernel->entry != map.kernel->enteredAt) text += ", linked " + hexAddress(map.kernel->entry);
        panel.marker("entry point", map.kernel->enteredAt, text);
    }
    std::vector<Panel::Bar> overlapping = overlaps(runs);
    all.insert(all.end(), overlapping.begin(), overlapping.end());
    panel.row("all ranges", all);
    for (const StagingMap::Run* run : runs) {
        panel.row(runLabel(*run), {{run->start, run->size, run->kind, run->conflict, runNote(*run)}}, run->conflict);
    }
    panel.axis();
}

void drawLegend(std::ostringstream& out, int& y) {
    // Each swatch advances by 30 pixels plus 7 per character of its name, so "tag" moves x on by
    // 51.
    int x = 10;
    y += 6;
    for (const char* kind : {"tag", "payload", "hand-over", "2nd bootloader", "stack", "segment", "zero-fill",
                             "symbol block", "image", "headroom"}) {
        out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"12\" height=\"12\" fill=\"" << colourOf(kind)
            << "\"/><text class=\"note\" x=\"" << x + 16 << "\" y=\"" << y + 11 << "\">" << kind << "</text>\n";
        x += 30 + static_cast<int>(std::string(kind).size()) * 7;
    }
    // The conflict swatch uses the red that conflicting bars get, not a kind's colour.
    out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"12\" height=\"12\" fill=\"" << conflictColour
        << "\"/><text class=\"note\" x=\"" << x + 16 << "\" y=\"" << y + 11 << "\">conflict</text>\n";
    y += 22;
}

void drawRefusal(std::ostringstream& out, int& y, const std::string& refusal) {
    std::istringstream lines(refusal);
    // Each line of the refusal gets its own red text line, and an empty refusal adds nothing.
    for (std::string line; std::getline(lines, line);) {
        y += 18;
        out << "<text class=\"refusal conflict\" x=\"10\" y=\"" << y << "\">refused: " << escaped(line) << "</text>\n";
    }
}

}  // namespace

std::string drawStagingMap(const StagingMap& map) {
    std::ostringstream body;
    int y = 0;
    body << "<text class=\"title\" x=\"10\" y=\"24\">Staging on the " << escaped(map.machine) << "</text>\n";
    // The title's baseline is at 24. y starts at 30, so the first heading, 28 lower, lands at 58.
    y = 30;
    std::pair<std::uint64_t, std::uint64_t> staged = stagedExtent(map);
    drawOverview(body, y, map, staged);
    drawStaging(body, y, map, staged);
    drawKernel(body, y, map);
    drawLegend(body, y);
    drawRefusal(body, y, map.refusal);
    // This is a bottom margin. The final y then becomes the drawing's height and the height of its
    // viewBox.
    y += 14;
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width
        << "\" height=\"" << y << "\" viewBox=\"0 0 " << width << " " << y << "\" font-family=\"sans-serif\">\n"
        << "<style>.title{font-size:18px;font-weight:bold}.heading{font-size:15px;font-weight:bold}"
           ".label,.note{font-size:13px}.tick{font-size:12px;fill:#333}.refusal{font-size:13px}"
           ".conflict{fill:"
        << conflictColour << ";font-weight:bold}</style>\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n"
        << body.str() << "</svg>\n";
    return out.str();
}

bool writeStagingMap(const StagingMap& map, const std::string& path, std::string& error) {
    return writeMapFile(drawStagingMap(map), path, error);
}
