#include "cli/MapDrawing.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

constexpr int width = 960;
constexpr int labelWidth = 170;  // row labels on the left
constexpr int plotWidth = width - labelWidth - 30;
constexpr int rowHeight = 22;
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
    };
    for (const auto& [name, colour] : colours) {
        if (kind == name) return colour;
    }
    return "#000000";
}

/// One panel: the addresses [base, base + span) across the plot width.
class Panel {
public:
    Panel(std::ostringstream& out, int& y, std::uint64_t base, std::uint64_t span)
        : out(out), y(y), base(base), span(span) {}

    void heading(const std::string& text) {
        y += 28;
        out << "<text class=\"heading\" x=\"10\" y=\"" << y << "\">" << escaped(text) << "</text>\n";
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
        out << "<text class=\"label" << (conflict ? " conflict" : "") << "\" x=\"10\" y=\"" << y + 15 << "\">"
            << escaped(label) << "</text>\n";
        for (const Bar& bar : bars) {
            double left = x(bar.start);
            double right = std::max(x(bar.start + bar.size), left + 2.0);  // a page stays visible
            out << "<rect class=\"" << bar.kind << "\" x=\"" << left << "\" y=\"" << y + 3 << "\" width=\""
                << right - left << "\" height=\"" << rowHeight - 6 << "\" fill=\""
                << (bar.conflict ? conflictColour : colourOf(bar.kind)) << "\""
                << (bar.kind == "DRAM bank" ? " stroke=\"#fff\"" : "") << "><title>" << escaped(bar.kind + " " + hex(bar.start) +
                                                                                   "+" + sizeText(bar.size))
                << "</title></rect>\n";
            if (!bar.note.empty() && right - left > 160) {
                // A wide bar carries its note inside.
                out << "<text class=\"note\" x=\"" << left + 4 << "\" y=\"" << y + 15 << "\">" << escaped(bar.note)
                    << "</text>\n";
            } else if (!bar.note.empty()) {
                bool before = right > labelWidth + plotWidth * 0.7;
                out << "<text class=\"note" << (bar.conflict ? " conflict" : "") << "\" x=\""
                    << (before ? left - 4 : right + 4) << "\" y=\"" << y + 15 << "\""
                    << (before ? " text-anchor=\"end\"" : "") << ">" << escaped(bar.note) << "</text>\n";
            }
        }
        y += rowHeight;
    }

    /// The axis: ticks in MiB from the panel's base.
    void axis() {
        std::uint64_t step = mebibyte;
        while (span / step > 8) step *= 2;
        out << "<line x1=\"" << labelWidth << "\" y1=\"" << y + 2 << "\" x2=\"" << labelWidth + plotWidth
            << "\" y2=\"" << y + 2 << "\" stroke=\"#333\"/>\n";
        for (std::uint64_t offset = 0; offset <= span; offset += step) {
            double at = x(base + offset);
            out << "<line x1=\"" << at << "\" y1=\"" << y + 2 << "\" x2=\"" << at << "\" y2=\"" << y + 8
                << "\" stroke=\"#333\"/>\n<text class=\"tick\" x=\"" << at << "\" y=\"" << y + 22
                << "\" text-anchor=\"middle\">" << offset / mebibyte << "</text>\n";
        }
        out << "<text class=\"tick\" x=\"10\" y=\"" << y + 22 << "\">MiB from " << hex(base) << "</text>\n";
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

    std::ostringstream& out;
    int& y;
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

/// The MiB-aligned addresses that hold every page and every run.
std::pair<std::uint64_t, std::uint64_t> stagedExtent(const StagingMap& map) {
    std::uint64_t low = UINT64_MAX, high = 0;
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

void drawOverview(std::ostringstream& out, int& y, const StagingMap& map, std::pair<std::uint64_t, std::uint64_t> staged) {
    std::uint64_t low = UINT64_MAX, high = 0;
    for (const StagingMap::Area& bank : map.banks) {
        low = std::min<std::uint64_t>(low, bank.start);
        high = std::max<std::uint64_t>(high, std::uint64_t{bank.start} + bank.size);
    }
    low = std::min(low, staged.first);
    high = std::max(high, staged.first + staged.second);
    Panel panel(out, y, low, high - low);
    panel.heading("Physical memory");
    panel.row("DRAM banks", memoryBars(map));
    panel.row("installed RAM", {{map.installed.start, map.installed.size, "installed RAM", false,
                                 sizeText(map.installed.size)}});
    panel.row("staged (below)", {{staged.first, staged.second, "staged", false, hex(staged.first) + "+" +
                                                                                   sizeText(staged.second)}});
    panel.axis();
}

void drawStaging(std::ostringstream& out, int& y, const StagingMap& map, std::pair<std::uint64_t, std::uint64_t> staged) {
    Panel panel(out, y, staged.first, staged.second);
    panel.heading("Staging: pool pages, then the ranges in walk order");
    std::vector<Panel::Bar> banks = panel.clipped(memoryBars(map));
    for (Panel::Bar& bank : banks) bank.note.clear();
    panel.row("DRAM banks", banks);
    panel.row("installed RAM", panel.clipped({{map.installed.start, map.installed.size, "installed RAM", false, ""}}));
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
    for (const StagingMap::Run& run : map.runs) {
        std::string label = run.firstRange == run.lastRange
                                ? "range " + std::to_string(run.firstRange)
                                : "ranges " + std::to_string(run.firstRange) + "-" + std::to_string(run.lastRange);
        panel.row(label, {{run.start, run.size, run.kind, run.conflict,
                           run.kind + " " + hex(run.start) + "+" + sizeText(run.size)}},
                  run.conflict);
    }
    panel.axis();
}

void drawLegend(std::ostringstream& out, int& y) {
    int x = 10;
    y += 6;
    for (const char* kind : {"tag", "payload", "hand-over", "2nd bootloader", "stack", "segment", "zero-fill",
                             "symbol block", "image"}) {
        out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"12\" height=\"12\" fill=\"" << colourOf(kind)
            << "\"/><text class=\"note\" x=\"" << x + 16 << "\" y=\"" << y + 11 << "\">" << kind << "</text>\n";
        x += 26 + static_cast<int>(std::string(kind).size()) * 7;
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
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << drawStagingMap(map);
    file.close();
    if (file) return true;
    error = "can't write the map to " + path;
    return false;
}
