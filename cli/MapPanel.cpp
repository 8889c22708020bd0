/*
 * Implements the staging map's SVG helpers and Panel, which maps a window of physical addresses
 * onto the horizontal plot and writes rows into a shared stream. A panel is used in order: heading
 * opens its group; row, textRow and marker each add one row and advance the caller's y by
 * rowHeight; axis then draws the markers' lines, the ticks and the closing tag. For that reason
 * axis comes last, and only once. Addresses become x positions linearly through x, and tickStep
 * chooses the spacing both for axis and for roundedOut.
 */
#include "cli/MapPanel.h"

#include <algorithm>
#include <cstdio>

namespace svg {

namespace {

/// The distance between ticks: a power of two from 1 KiB up, at most six steps across
/// `span`, so that the addresses under them have room.
std::uint64_t tickStep(std::uint64_t span) {
    std::uint64_t step = kibibyte;
    while (span / step > 6) step *= 2;
    return step;
}

}  // namespace

std::string sizeText(std::uint64_t bytes) {
    // Only exact multiples of a MiB are written in MiB, so 0x180000 (1.5 MiB) falls back to
    // hexNumber.
    if (bytes >= mebibyte && bytes % mebibyte == 0) return std::to_string(bytes / mebibyte) + " MiB";
    return hexNumber(bytes);
}

std::string roughSize(std::uint64_t bytes) {
    char text[32];
    // One decimal place is kept, so 1572864 bytes reads "1.5 MiB". Below 1 KiB the exact count is
    // printed.
    if (bytes >= mebibyte) std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / mebibyte);
    else if (bytes >= kibibyte) std::snprintf(text, sizeof text, "%.1f KiB", static_cast<double>(bytes) / kibibyte);
    else std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    return text;
}

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Quotes are escaped too, so the result also fits inside double-quoted attribute values.
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

const char* colourOf(const std::string& kind) {
    // The lookup is a linear scan by exact name, and an unknown kind is drawn in black.
    static const std::pair<const char*, const char*> colours[] = {
        {"DRAM bank", "#c7d3e3"}, {"installed RAM", "#8fa9c9"}, {"tag", "#9467bd"},
        {"payload", "#17becf"},   {"hand-over", "#ff7f0e"},     {"2nd bootloader", "#8c564b"},
        {"stack", "#e377c2"},     {"segment", "#2ca02c"},       {"zero-fill", "#bcbd22"},
        {"symbol block", "#1f77b4"}, {"image", "#7f7f7f"}, {"tagged list", "#aec7e8"}, {"staged", "#555555"},
        {"kernel", "#2ca02c"},    {"headroom", "#d8ecc8"},     {"overlap", conflictColour},
    };
    for (const auto& [name, colour] : colours) {
        if (kind == name) return colour;
    }
    return "#000000";
}

std::pair<std::uint64_t, std::uint64_t> roundedOut(std::uint64_t low, std::uint64_t high) {
    std::uint64_t step = tickStep(high - low);
    // Example: with a step of 1 KiB, low 0x1234 becomes 0x1000 and high 0x2345 becomes 0x2400,
    // giving a span of 0x1400.
    low -= low % step;
    high = (high + step - 1) / step * step;
    return {low, high - low};
}

void Panel::heading(const std::string& name, const std::string& text) {
    // The 28 pixels leave room above the heading's baseline. The group opened here is closed by
    // axis.
    y += 28;
    out << "<g class=\"panel " << name << "\">\n<text class=\"heading\" x=\"10\" y=\"" << y << "\">"
        << escaped(text) << "</text>\n";
    y += 8;
}

void Panel::row(const std::string& label, const std::vector<Bar>& bars, bool conflict) {
    beginRow(label, conflict);
    for (const Bar& bar : bars) {
        double left = x(bar.start);
        double right = std::max(x(bar.start + bar.size), left + 2.0);  // a page stays visible
        // A conflict overrides the kind's colour, and DRAM banks get a white outline so that
        // neighbouring banks stay apart. The title element carries the kind, start and size for
        // viewers that show it on hover.
        out << "<rect class=\"" << bar.kind << "\" x=\"" << left << "\" y=\"" << y + 3 << "\" width=\""
            << right - left << "\" height=\"" << rowHeight - 6 << "\" fill=\""
            << (bar.conflict ? conflictColour : colourOf(bar.kind)) << "\""
            << (bar.kind == "DRAM bank" ? " stroke=\"#fff\"" : "") << "><title>" << escaped(bar.kind + " " + hexAddress(bar.start) +
                                                                               "+" + sizeText(bar.size))
            << "</title></rect>\n";
        if (!bar.note.empty()) note(bar, left, right);
    }
    endRow();
}

void Panel::textRow(const std::string& label, const std::string& text) {
    beginRow(label, false);
    out << "<text class=\"note\" x=\"" << labelWidth << "\" y=\"" << y + 15 << "\">" << escaped(text)
        << "</text>\n";
    endRow();
}

void Panel::marker(const std::string& label, std::uint64_t address, const std::string& text) {
    beginRow(label, false);
    double at = x(address);
    // Text past 70% of the plot is anchored at its end and drawn left of the address, so it does
    // not run off the right edge.
    bool before = at > labelWidth + plotWidth * 0.7;
    out << "<text class=\"note marker\" x=\"" << (before ? at - 4 : at + 4) << "\" y=\"" << y + 15 << "\""
        << (before ? " text-anchor=\"end\"" : "") << ">" << escaped(text) << "</text>\n";
    // The line starts 4 px below this row's top. axis draws it later, down to the bottom of the
    // panel's last row.
    markers.push_back({at, y + 4});
    endRow();
}

void Panel::axis() {
    std::uint64_t step = tickStep(span);
    for (auto [at, from] : markers) {
        out << "<line class=\"marker\" x1=\"" << at << "\" y1=\"" << from << "\" x2=\"" << at << "\" y2=\"" << y + 2
            << "\" stroke=\"#000\" stroke-width=\"1.5\" stroke-dasharray=\"4 2\"/>\n";
    }
    out << "<line x1=\"" << labelWidth << "\" y1=\"" << y + 2 << "\" x2=\"" << labelWidth + plotWidth
        << "\" y2=\"" << y + 2 << "\" stroke=\"#333\"/>\n";
    // The first tick is the first multiple of step at or after base, and base + span itself gets a
    // tick when it is a multiple.
    for (std::uint64_t at = (base + step - 1) / step * step; at <= base + span; at += step) {
        // The names at the ends stay inside the plot.
        const char* anchor = at == base ? "start" : at == base + span ? "end" : "middle";
        out << "<line x1=\"" << x(at) << "\" y1=\"" << y + 2 << "\" x2=\"" << x(at) << "\" y2=\"" << y + 8
            << "\" stroke=\"#333\"/>\n<text class=\"tick\" x=\"" << x(at) << "\" y=\"" << y + 22
            << "\" text-anchor=\"" << anchor << "\">" << hexAddress(at) << "</text>\n";
    }
    // Steps of a MiB or more are named in MiB and smaller ones in KiB. Every step is a power of
    // two from 1 KiB, so both units divide it evenly.
    std::uint64_t unit = step >= mebibyte ? mebibyte : kibibyte;
    out << "<text class=\"tick\" x=\"10\" y=\"" << y + 22 << "\">ticks every " << step / unit
        << (unit == mebibyte ? " MiB" : " KiB") << "</text>\n</g>\n";
    // This leaves room for the tick names below the axis line.
    y += 30;
}

std::vector<Panel::Bar> Panel::clipped(std::vector<Bar> bars) const {
    for (Bar& bar : bars) {
        // A bar wholly outside the window ends up with end <= start, gets size 0 and is removed
        // below.
        std::uint64_t start = std::max(bar.start, base);
        std::uint64_t end = std::min(bar.start + bar.size, base + span);
        bar.size = end > start ? end - start : 0;
        bar.start = start;
    }
    bars.erase(std::remove_if(bars.begin(), bars.end(), [](const Bar& b) { return b.size == 0; }), bars.end());
    return bars;
}

double Panel::x(std::uint64_t address) const {
    // The mapping is linear: base lands at labelWidth (170) and base + span at labelWidth +
    // plotWidth (930).
    return labelWidth + static_cast<double>(address - base) * plotWidth / static_cast<double>(span);
}

/// A bar's note: inside it when it fits there, else after it, or before it near the
/// right edge; from the bar's start on when it fits nowhere.
void Panel::note(const Bar& bar, double left, double right) {
    // The width is estimated at 7 px per character.
    double textWidth = 7.0 * static_cast<double>(bar.note.size());
    double at = left + 4;
    bool before = false;
    // A note goes outside only when the bar is no more than 8 px wider than the text. It goes
    // after the bar if it then ends within the drawing's width, otherwise before it if it stays
    // right of the labels, and otherwise inside from the bar's start.
    if (right - left <= textWidth + 8 && right + 4 + textWidth <= width) {
        at = right + 4;
    } else if (right - left <= textWidth + 8 && left - 4 - textWidth >= labelWidth) {
        at = left - 4;
        before = true;
    }
    // A note outside a conflicting bar is coloured red itself, while one inside the bar keeps the
    // plain note style.
    bool outside = at != left + 4;
    out << "<text class=\"note" << (bar.conflict && outside ? " conflict" : "") << "\" x=\"" << at << "\" y=\""
        << y + 15 << "\"" << (before ? " text-anchor=\"end\"" : "") << ">" << escaped(bar.note) << "</text>\n";
}

void Panel::beginRow(const std::string& label, bool conflict) {
    // The label's baseline at y+15 and the bars from y+3 to y+rowHeight-3 share the row's 22
    // pixels.
    out << "<g class=\"row\"><text class=\"label" << (conflict ? " conflict" : "") << "\" x=\"10\" y=\"" << y + 15 << "\">"
        << escaped(label) << "</text>\n";
}

void Panel::endRow() {
    out << "</g>\n";
    y += rowHeight;
}

}  // namespace svg
