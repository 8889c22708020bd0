/*
 * Parses the boot loader's Console transcript by splitting it into lines and matching each line
 * against fixed prefixes and sscanf patterns. The functions are independent, and each makes its
 * own pass over the text. stagedAreas carries a current kind from one header line to the next.
 * loaderStack takes the last matching line, and checkReport keeps only what follows the last stack
 * line.
 */
#include "cli/StagingTranscript.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

namespace {

// Splits on '\n': a last line without a newline is kept, and a trailing newline adds no empty
// line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// rfind from position 0 can only match at the start, so this is a prefix test.
bool startsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

}  // namespace

std::vector<StagedArea> stagedAreas(const std::string& transcript) {
    std::vector<StagedArea> areas;
    // The kind carries over until the next header line, and a "->load" before any header counts as
    // a segment.
    std::string kind = "segment";
    for (const std::string& line : linesOf(transcript)) {
        std::uint32_t start = 0, size = 0;
        if (startsWith(line, "seg[")) kind = "segment";
        if (startsWith(line, "ksyms")) kind = "symbol block";
        // The loader announces the memory-disk image before staging it, whatever the
        // source.
        if (startsWith(line, "[file system image]")) kind = "image";
        // The line must begin with a tab: "\t->load 0x80001000+0x2000" yields start 0x80001000,
        // size 0x2000, of the current kind. A "->zero" line is zero-fill whatever the current
        // kind.
        if (std::sscanf(line.c_str(), "\t->load 0x%" SCNx32 "+0x%" SCNx32, &start, &size) == 2) {
            areas.push_back({start, size, kind});
        } else if (std::sscanf(line.c_str(), "\t->zero 0x%" SCNx32 "+0x%" SCNx32, &start, &size) == 2) {
            areas.push_back({start, size, "zero-fill"});
        }
    }
    return areas;
}

std::optional<std::uint32_t> loaderPage(const std::string& transcript) {
    for (const std::string& line : linesOf(transcript)) {
        std::size_t at = line.find("paddr=0x");
        std::uint32_t page = 0;
        // Needs both the prefix and a "paddr=0x" later in the line; the first such line wins.
        if (startsWith(line, "2nd bootloader vaddr=") && at != std::string::npos &&
            std::sscanf(line.c_str() + at, "paddr=0x%" SCNx32, &page) == 1) {
            return page;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> loaderStack(const std::string& transcript) {
    std::optional<std::uint32_t> found;
    for (const std::string& line : linesOf(transcript)) {
        std::uint32_t page = 0, size = 0, top = 0;
        // All three numbers are read as hexadecimal; only the last one, the top, is kept, and a
        // later match replaces an earlier one.
        if (std::sscanf(line.c_str(), "sp for bootloader = %" SCNx32 " + %" SCNx32 " = %" SCNx32, &page, &size, &top) == 3) {
            found = top;
        }
    }
    return found;
}

std::string checkReport(const std::string& transcript) {
    std::string report;
    bool afterStack = false;
    for (const std::string& line : linesOf(transcript)) {
        if (startsWith(line, "sp for bootloader")) {
            afterStack = true;
            // Each stack line drops what was gathered, so the report holds only the nonempty lines
            // after the last stack line that do not start with '[' or a space.
            report.clear();
        } else if (afterStack && !line.empty() && line[0] != '[' && line[0] != ' ') {
            report += line + "\n";
        }
    }
    return report;
}
