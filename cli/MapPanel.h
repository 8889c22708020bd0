// The staging map's SVG pieces: text for addresses and sizes, the colours of the
// kinds, and a panel, a band of physical addresses across the drawing with a heading,
// rows of bars and an axis named in hex addresses.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/HexText.h"

namespace svg {

inline constexpr int width = 960;
inline constexpr int labelWidth = 170;  // row labels on the left
inline constexpr int plotWidth = width - labelWidth - 30;
inline constexpr int rowHeight = 22;
inline constexpr std::uint64_t kibibyte = 1 << 10;
inline constexpr std::uint64_t mebibyte = 1 << 20;
inline constexpr const char* conflictColour = "#d62728";

/// A size in whole MiB, or in hexadecimal bytes.
std::string sizeText(std::uint64_t bytes);
/// A size as a person reads it at a glance: "27.4 MiB", "96.0 KiB", "12 bytes".
std::string roughSize(std::uint64_t bytes);
/// `text` with the characters that XML gives a meaning escaped.
std::string escaped(const std::string& text);
const char* colourOf(const std::string& kind);

/// The addresses [low, high) widened to whole steps of the axis that a panel of them
/// draws: its base and span.
std::pair<std::uint64_t, std::uint64_t> roundedOut(std::uint64_t low, std::uint64_t high);

/// One panel, a group of the class "panel NAME": the addresses [base, base + span)
/// across the plot width, a heading, rows, and the axis that closes it.
class Panel {
public:
    /// An area of one kind on a row, with an optional note beside it.
    struct Bar {
        std::uint64_t start;
        std::uint64_t size;
        std::string kind;
        bool conflict;
        std::string note;
    };

    Panel(std::ostringstream& out, int& y, std::uint64_t base, std::uint64_t span)
        : out(out), y(y), base(base), span(span) {}

    void heading(const std::string& name, const std::string& text);
    /// A row: its label, red for a conflict, then its bars.
    void row(const std::string& label, const std::vector<Bar>& bars, bool conflict = false);
    /// A row that holds a line of text instead of bars.
    void textRow(const std::string& label, const std::string& text);
    /// A row that names `address` with `text` at its place; the axis draws a line from
    /// there down through the rows below.
    void marker(const std::string& label, std::uint64_t address, const std::string& text);
    /// The axis: ticks at whole steps, named by their address; it closes the panel.
    void axis();
    /// The parts of `bars` inside the panel's addresses.
    std::vector<Bar> clipped(std::vector<Bar> bars) const;

private:
    double x(std::uint64_t address) const;
    void note(const Bar& bar, double left, double right);
    void beginRow(const std::string& label, bool conflict);
    void endRow();

    std::ostringstream& out;
    int& y;
    std::vector<std::pair<double, int>> markers;  // x, and the y a marker's line starts at
    std::uint64_t base;
    std::uint64_t span;
};

}  // namespace svg
