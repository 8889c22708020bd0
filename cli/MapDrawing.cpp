#include "cli/MapDrawing.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "cli/MapFile.h"

namespace {

constexpr int width = 960;
constexpr int labelWidth = 170;  // row labels on the left
constexpr int plotWidth = width - labelWidth - 30;
constexpr int rowHeight = 22;
constexpr std::uint64_t kibibyte = 1 << 10;
constexpr std::uint64_t mebibyte = 1 << 20;
const char* const conflictColour = "#d62728";

std::string hex(std::uint64_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08llx", static_cast<unsigned long long>(value));
    return text;
}

std::string sizeText(std::uint64_t bytes) {
    if (bytes >= mebibyte && bytes % mebibyte == 0) return std::to_string(bytes / mebibyte) + " MiB";
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(bytes));
    return text;
}

/// A size as a person reads it at a glance: "27.4 MiB", "96.0 KiB", "12 bytes".
std::string roughSize(std::uint64_t bytes) {
    char text[32];
    if (bytes >= mebibyte) std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / mebibyte);
    else if (bytes >= kibibyte) std::snprintf(text, sizeof text, "%.1f KiB", static_cast<double>(bytes) / kibibyte);
    else std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    return text;
}

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

const char* colourOf(const std::string& kind) {
    static const std::pair<const char*, const char*> colours[] = {
        {"DRAM bank", "#c7d3e3"}, {"installed RAM", "#8fa9c9"}, {"tag", "#9467bd"},
        {"payload", "#17becf"},   {"hand-over", "#ff7f0e"},     {"2nd bootloader", "#8c564b"},
        {"stack", "#e377c2"},     {"segment", "#2ca02c"},       {"zero-fill", "#bcbd22"},
        {"symbol block", "#1f77b4"}, {"image", "#7f7f7f"}, {"staged", "#555555"},
        {"kernel", "#2ca02c"},    {"headroom", "#d8ecc8"},     {"overlap", conflictColour},
    };
    for (const auto& [name, colour] : colours) {
        if (kind == name) return colour;
    }
    return "#000000";
}

/// The distance between ticks: a power of two from 1 KiB up, at most six steps across
/// `span`, so that the addresses under them have room.
std::uint64_t tickStep(std::uint64_t span) {
    std::uint64_t step = kibibyte;
    while (span / step > 6) step *= 2;
    return step;
}

/// The addresses [low, high) widened to whole tick steps.
std::pair<std::uint64_t, std::uint64_t> roundedOut(std::uint64_t low, std::uint64_t high) {
    std::uint64_t step = tickStep(high - low);
    low -= low % step;
    high = (high + step - 1) / step * step;
    return {low, high - low};
}

/// One panel, a group of the class "panel `name`": the addresses [base, base + span)
/// across the plot width, a heading, rows, and the axis that closes it.
class Panel {
public:
    Panel(std::ostringstream& out, int& y, std::uint64_t base, std::uint64_t span)
        : out(out), y(y), base(base), span(span) {}

    void heading(const std::string& name, const std::string& text) {
        y += 28;
        out << "<g class=\"panel " << name << "\">\n<text class=\"heading\" x=\"10\" y=\"" << y << "\">"
            << escaped(text) << "</text>\n";
        y += 8;
    }

    /// A row: its label, then one bar per area, each with an optional note after it.
    struct Bar {
        std::uint64_t start;
        std::uint64_t size;
        std::string kind;
        bool conflict;
        std::string note;
    };
    void row(const std::string& label, const std::vector<Bar>& bars, bool conflict = false) {
        beginRow(label, conflict);
        for (const Bar& bar : bars) {
            double left = x(bar.start);
            double right = std::max(x(bar.start + bar.size), left + 2.0);  // a page stays visible
            out << "<rect class=\"" << bar.kind << "\" x=\"" << left << "\" y=\"" << y + 3 << "\" width=\""
                << right - left << "\" height=\"" << rowHeight - 6 << "\" fill=\""
                << (bar.conflict ? conflictColour : colourOf(bar.kind)) << "\""
                << (bar.kind == "DRAM bank" ? " stroke=\"#fff\"" : "") << "><title>" << escaped(bar.kind + " " + hex(bar.start) +
                                                                                   "+" + sizeText(bar.size))
                << "</title></rect>\n";
            if (!bar.note.empty()) note(bar, left, right);
        }
        endRow();
    }

    /// A row that holds a line of text instead of bars.
    void textRow(const std::string& label, const std::string& text) {
        beginRow(label, false);
        out << "<text class=\"note\" x=\"" << labelWidth << "\" y=\"" << y + 15 << "\">" << escaped(text)
            << "</text>\n";
        endRow();
    }

    /// A row that names `address` with `text` at its place; the axis draws a line from
    /// there down through the rows below.
    void marker(const std::string& label, std::uint64_t address, const std::string& text) {
        beginRow(label, false);
        double at = x(address);
        bool before = at > labelWidth + plotWidth * 0.7;
        out << "<text class=\"note marker\" x=\"" << (before ? at - 4 : at + 4) << "\" y=\"" << y + 15 << "\""
            << (before ? " text-anchor=\"end\"" : "") << ">" << escaped(text) << "</text>\n";
        markers.push_back({at, y + 4});
        endRow();
    }

    /// The axis: ticks at whole steps, named by their address.
    void axis() {
        std::uint64_t step = tickStep(span);
        for (auto [at, from] : markers) {
            out << "<line class=\"marker\" x1=\"" << at << "\" y1=\"" << from << "\" x2=\"" << at << "\" y2=\"" << y + 2
                << "\" stroke=\"#000\" stroke-width=\"1.5\" stroke-dasharray=\"4 2\"/>\n";
        }
        out << "<line x1=\"" << labelWidth << "\" y1=\"" << y + 2 << "\" x2=\"" << labelWidth + plotWidth
            << "\" y2=\"" << y + 2 << "\" stroke=\"#333\"/>\n";
        for (std::uint64_t at = (base + step - 1) / step * step; at <= base + span; at += step) {
            // The names at the ends stay inside the plot.
            const char* anchor = at == base ? "start" : at == base + span ? "end" : "middle";
            out << "<line x1=\"" << x(at) << "\" y1=\"" << y + 2 << "\" x2=\"" << x(at) << "\" y2=\"" << y + 8
                << "\" stroke=\"#333\"/>\n<text class=\"tick\" x=\"" << x(at) << "\" y=\"" << y + 22
                << "\" text-anchor=\"" << anchor << "\">" << hex(at) << "</text>\n";
        }
        std::uint64_t unit = step >= mebibyte ? mebibyte : kibibyte;
        out << "<text class=\"tick\" x=\"10\" y=\"" << y + 22 << "\">ticks every " << step / unit
            << (unit == mebibyte ? " MiB" : " KiB") << "</text>\n</g>\n";
        y += 30;
    }

    std::vector<Bar> clipped(std::vector<Bar> bars) const {
        for (Bar& bar : bars) {
            std::uint64_t start = std::max(bar.start, base);
            std::uint64_t end = std::min(bar.start + bar.size, base + span);
            bar.size = end > start ? end - start : 0;
            bar.start = start;
        }
        bars.erase(std::remove_if(bars.begin(), bars.end(), [](const Bar& b) { return b.size == 0; }), bars.end());
        return bars;
    }

private:
    double x(std::uint64_t address) const {
        return labelWidth + static_cast<double>(address - base) * plotWidth / static_cast<double>(span);
    }

    /// A bar's note: inside it when it fits there, else after it, or before it near the
    /// right edge; from the bar's start on when it fits nowhere.
    void note(const Bar& bar, double left, double right) {
        double textWidth = 7.0 * static_cast<double>(bar.note.size());
        double at = left + 4;
        bool before = false;
        if (right - left <= textWidth + 8 && right + 4 + textWidth <= width) {
            at = right + 4;
        } else if (right - left <= textWidth + 8 && left - 4 - textWidth >= labelWidth) {
            at = left - 4;
            before = true;
        }
        bool outside = at != left + 4;
        out << "<text class=\"note" << (bar.conflict && outside ? " conflict" : "") << "\" x=\"" << at << "\" y=\""
            << y + 15 << "\"" << (before ? " text-anchor=\"end\"" : "") << ">" << escaped(bar.note) << "</text>\n";
    }

    /// A row is a group that opens with its label.
    void beginRow(const std::string& label, bool conflict) {
        out << "<g class=\"row\"><text class=\"label" << (conflict ? " conflict" : "") << "\" x=\"10\" y=\"" << y + 15 << "\">"
            << escaped(label) << "</text>\n";
    }

    void endRow() {
        out << "</g>\n";
        y += rowHeight;
    }

    std::ostringstream& out;
    int& y;
    std::vector<std::pair<double, int>> markers;  // x, and the y a marker's line starts at
    std::uint64_t base;
    std::uint64_t span;
};

std::vector<Panel::Bar> memoryBars(const StagingMap& map) {
    std::vector<Panel::Bar> bars;
    for (const StagingMap::Area& bank : map.banks) {
        bars.push_back({bank.start, bank.size, "DRAM bank", false, hex(bank.start) + " " + sizeText(bank.size)});
    }
    return bars;
}

/// The MiB-aligned addresses that hold every page, every run and the headroom.
std::pair<std::uint64_t, std::uint64_t> stagedExtent(const StagingMap& map) {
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
    if (low > high) return {map.installed.start, mebibyte};
    low &= ~(mebibyte - 1);
    high = (high + mebibyte - 1) & ~(mebibyte - 1);
    return {low, high - low};
}

/// The addresses the kernel's own ranges take, with its entry point; nothing when the
/// chain holds none of them.
std::optional<std::pair<std::uint64_t, std::uint64_t>> kernelExtent(const StagingMap& map) {
    std::uint64_t low = UINT64_MAX, high = 0;
    for (const StagingMap::Run& r : map.runs) {
        if (!r.ofKernel()) continue;
        low = std::min<std::uint64_t>(low, r.start);
        high = std::max<std::uint64_t>(high, std::uint64_t{r.start} + r.size);
    }
    if (low > high) return std::nullopt;
    if (map.kernel) {
        low = std::min<std::uint64_t>(low, map.kernel->enteredAt);
        high = std::max<std::uint64_t>(high, std::uint64_t{map.kernel->enteredAt} + 1);
    }
    return std::pair{low, high};
}

std::string runLabel(const StagingMap::Run& run) {
    return run.firstRange == run.lastRange
               ? "range " + std::to_string(run.firstRange)
               : "ranges " + std::to_string(run.firstRange) + "-" + std::to_string(run.lastRange);
}

/// What a run is and where it goes; where the loader moves it, also where it was linked.
std::string runNote(const StagingMap::Run& run) {
    std::string note = run.kind + " " + hex(run.start) + "+" + sizeText(run.size);
    return run.linked != run.start ? note + ", linked " + hex(run.linked) : note;
}

void drawOverview(std::ostringstream& out, int& y, const StagingMap& map, std::pair<std::uint64_t, std::uint64_t> staged) {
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
    panel.row("staged (below)", {{staged.first, staged.second, "staged", false, hex(staged.first) + "+" +
                                                                                   sizeText(staged.second)}});
    panel.axis();
}

void drawPages(Panel& panel, const StagingMap& map) {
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
        if (p.kind == "tag" || p.kind == "payload") continue;
        panel.row(p.kind + " page", {{p.physical, map.pageSize, p.kind, p.conflict, hex(p.physical)}}, p.conflict);
    }
}

void drawHeadroom(Panel& panel, const StagingMap::Area& headroom) {
    if (headroom.size == 0) {
        panel.textRow("headroom", "none: the ranges reach a pool page or the end of the installed RAM");
        return;
    }
    std::uint64_t end = std::uint64_t{headroom.start} + headroom.size;
    panel.row("headroom", {{headroom.start, headroom.size, "headroom", false,
                            "headroom " + roughSize(headroom.size) + ", " + hex(headroom.start) + "-" + hex(end)}});
}

void drawStaging(std::ostringstream& out, int& y, const StagingMap& map, std::pair<std::uint64_t, std::uint64_t> staged) {
    Panel panel(out, y, staged.first, staged.second);
    panel.heading("staging", "Staging: the pool's pages, the kernel, the image and the headroom");
    std::vector<Panel::Bar> banks = panel.clipped(memoryBars(map));
    for (Panel::Bar& bank : banks) bank.note.clear();
    panel.row("DRAM banks", banks);
    panel.row("installed RAM", panel.clipped({{map.installed.start, map.installed.size, "installed RAM", false, ""}}));
    drawPages(panel, map);
    if (std::optional<std::pair<std::uint64_t, std::uint64_t>> kernel = kernelExtent(map)) {
        bool conflict = std::any_of(map.runs.begin(), map.runs.end(),
                                    [](const StagingMap::Run& r) { return r.ofKernel() && r.conflict; });
        std::uint64_t size = kernel->second - kernel->first;
        panel.row("kernel (inset below)",
                  {{kernel->first, size, "kernel", conflict, "kernel " + hex(kernel->first) + "+" + sizeText(size)}});
    }
    for (const StagingMap::Run& run : map.runs) {
        if (!run.ofKernel()) panel.row(runLabel(run), {{run.start, run.size, run.kind, run.conflict, runNote(run)}}, run.conflict);
    }
    drawHeadroom(panel, map.headroom);
    panel.axis();
}

/// Where two of the kernel's runs cover the same bytes.
std::vector<Panel::Bar> overlaps(const std::vector<const StagingMap::Run*>& runs) {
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
    if (!extent) return;
    auto [base, span] = roundedOut(extent->first, extent->second);
    Panel panel(out, y, base, span);
    panel.heading("kernel", "The kernel's ranges in walk order, at KiB scale");
    std::vector<const StagingMap::Run*> runs;
    std::vector<Panel::Bar> all;
    for (const StagingMap::Run& run : map.runs) {
        if (!run.ofKernel()) continue;
        runs.push_back(&run);
        all.push_back({run.start, run.size, run.kind, false, ""});
    }
    if (map.kernel) {
        std::string text = "entry " + hex(map.kernel->enteredAt);
        if (map.kernel->entry != map.kernel->enteredAt) text += ", linked " + hex(map.kernel->entry);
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
    int x = 10;
    y += 6;
    for (const char* kind : {"tag", "payload", "hand-over", "2nd bootloader", "stack", "segment", "zero-fill",
                             "symbol block", "image", "headroom"}) {
        out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"12\" height=\"12\" fill=\"" << colourOf(kind)
            << "\"/><text class=\"note\" x=\"" << x + 16 << "\" y=\"" << y + 11 << "\">" << kind << "</text>\n";
        x += 30 + static_cast<int>(std::string(kind).size()) * 7;
    }
    out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"12\" height=\"12\" fill=\"" << conflictColour
        << "\"/><text class=\"note\" x=\"" << x + 16 << "\" y=\"" << y + 11 << "\">conflict</text>\n";
    y += 22;
}

void drawRefusal(std::ostringstream& out, int& y, const std::string& refusal) {
    std::istringstream lines(refusal);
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
    y = 30;
    std::pair<std::uint64_t, std::uint64_t> staged = stagedExtent(map);
    drawOverview(body, y, map, staged);
    drawStaging(body, y, map, staged);
    drawKernel(body, y, map);
    drawLegend(body, y);
    drawRefusal(body, y, map.refusal);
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
