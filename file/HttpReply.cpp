/*
 * Finds where an HTTP reply's header ends, and reads the status code and any Content-Length from
 * it. parseHttpHeader splits the header into lines with takeLine, checks the first with
 * readStatusLine and passes each later one to readField, which picks out Content-Length and
 * refuses a malformed or contradicting value. TokenTrace echoes each line's tokens to the Console
 * only when tracing is on. httpHeaderEnd is run on the bytes received so far, and the header bytes
 * up to its result are then parsed.
 */
#include "file/HttpReply.h"

#include <algorithm>
#include <string_view>

#include "console/Console.h"
#include "file/HttpText.h"

namespace {

constexpr std::string_view contentLengthName = "content-length";

bool isSeparator(char c) { return c == ' ' || c == ':' || c == '\r' || c == '\n' || c == '\t'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `text` is lowered, so the second argument must already be lower case, as contentLengthName
// is: "Content-LENGTH" matches.
bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    return text.size() == lowerCase.size() &&
           std::equal(text.begin(), text.end(), lowerCase.begin(), [](char a, char b) { return lower(a) == b; });
}

/// Takes the next line off `rest`, without its LF or CR LF.
std::string_view takeLine(std::string_view& rest) {
    // With no LF, find gives npos: substr takes the whole rest and remove_prefix empties it, so
    // the last line needs no terminator.
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

/// A decimal number of digits only that fits 32 bits.
bool readDecimal(std::string_view text, std::uint32_t& value) {
    // At most ten digits keeps total below 10^10, far inside 64 bits; the later check refuses
    // 4294967296 to 9999999999. Leading zeros count toward the ten.
    if (text.empty() || text.size() > 10) return false;
    std::uint64_t total = 0;
    for (char c : text) {
        if (!isDigit(c)) return false;
        total = total * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (total > 0xFFFFFFFF) return false;
    value = static_cast<std::uint32_t>(total);
    return true;
}

/// "HTTP/" version, blanks, a three-digit code, then a blank or the end.
bool readStatusLine(std::string_view line, std::uint32_t& status) {
    // For "HTTP/1.0 200 OK" the first blank is at 8, the code starts at 9, digits are "200" and
    // line[12] is a blank, so status becomes 200; "HTTP/1.0 2000" is refused because its fourth
    // code character is not a blank.
    if (!line.starts_with("HTTP/")) return false;
    std::size_t code = line.find_first_of(" \t");
    if (code == std::string_view::npos) return false;
    code = line.find_first_not_of(" \t", code);
    if (code == std::string_view::npos) return false;
    std::string_view digits = line.substr(code, 3);
    if (digits.size() != 3 || (line.size() > code + 3 && !isBlank(line[code + 3]))) return false;
    return readDecimal(digits, status);
}

/// The value of a "name: value" line whose name is Content-Length, blanks around it
/// removed; false when the line is another field.
bool contentLengthValue(std::string_view line, std::string_view& value) {
    // The name is everything before the first colon, untrimmed, so "Content-Length :" counts as
    // another field and is only traced.
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !equalsIgnoringCase(line.substr(0, colon), contentLengthName)) return false;
    value = line.substr(colon + 1);
    while (!value.empty() && isBlank(value.front())) value.remove_prefix(1);
    while (!value.empty() && isBlank(value.back())) value.remove_suffix(1);
    return true;
}

class TokenTrace {
public:
    TokenTrace(Console** console, bool enabled) : console(console), enabled(enabled) {}

    /// Prints each token of `line`. `length` names the Content-Length found in the
    /// line, if any, right after the field's name.
    void line(std::string_view line, const std::uint32_t* length) {
        // When tracing is off, each line returns here, before any tokenizing.
        if (!enabled) return;
        bool first = true;
        // Each pass skips separators, takes the run up to the next one and drops everything
        // through it: "Content-Length: 42" yields "Content-Length" and "42", and the first token
        // also prints the length read.
        while (!line.empty()) {
            std::size_t start = 0;
            while (start < line.size() && isSeparator(line[start])) ++start;
            std::size_t end = start;
            while (end < line.size() && !isSeparator(line[end])) ++end;
            if (start < end) {
                print(u"+token: %S\n", line.substr(start, end - start));
                if (first && length != nullptr) {
                    print(u"*token: %S\n", line.substr(start, end - start));
                    (*console)->print(u"*content-length=%d\n", *length);
                }
                first = false;
            }
            line.remove_prefix(end);
        }
    }

private:
    void print(console::FormatString<const char*> format, std::string_view token) {
        // The token is cut to the Console's buffer and its control bytes turned into '?' before it
        // is printed.
        char text[Console::bufferUnits];
        copyPrintable(text, sizeof text, token);
        (*console)->print(format, static_cast<const char*>(text));
    }

    Console** console;
    bool enabled;
};

bool readField(std::string_view line, HttpReplyHeader& header, Console** console, TokenTrace& trace) {
    std::string_view value;
    if (!contentLengthValue(line, value)) {
        trace.line(line, nullptr);
        return true;
    }
    std::uint32_t length = 0;
    // A repeated Content-Length passes only with the same value: "12" and then "13" fails the
    // header, as does an empty value or "1 2".
    if (!readDecimal(value, length) || (header.hasContentLength && header.contentLength != length)) {
        char text[64];
        copyPrintable(text, sizeof text, value);
        (*console)->print(u"bad Content-Length \"%S\".\n", static_cast<const char*>(text));
        return false;
    }
    trace.line(line, &length);
    header.hasContentLength = true;
    header.contentLength = length;
    return true;
}

}  // namespace

std::uint32_t httpHeaderEnd(const char* data, std::uint32_t size) {
    // A blank line is an LF followed by LF or by CR LF. For "HTTP/1.0 200 OK\r\n\r\nbody" the LF
    // at 16 is followed by CR at 17 and LF at 18, so the end is 19.
    for (std::uint32_t i = 0; i + 1 < size; ++i) {
        if (data[i] != '\n') continue;
        if (data[i + 1] == '\n') return i + 2;
        // When the data ends with LF CR, 0 is returned until the final LF arrives.
        if (data[i + 1] == '\r' && i + 2 < size && data[i + 2] == '\n') return i + 3;
    }
    return 0;
}

bool parseHttpHeader(const char* data, std::uint32_t length, HttpReplyHeader& header, Console** console,
                     std::int32_t debugLevel) {
    // The header is reset so that fields of an earlier reply never survive, and length is set
    // before any check can fail.
    header = HttpReplyHeader{};
    header.length = length;
    TokenTrace trace(console, debugLevel > 2);
    std::string_view rest(data, length);
    std::string_view statusLine = takeLine(rest);
    trace.line(statusLine, nullptr);
    // The status line is kept before it is checked, so that the failure message can show it.
    copyPrintable(header.statusLine, sizeof header.statusLine, statusLine);
    if (!readStatusLine(statusLine, header.status)) {
        (*console)->print(u"bad reply \"%S\".\n", static_cast<const char*>(header.statusLine));
        return false;
    }
    // The blank line that ends the header comes through as an empty line, which has no colon and
    // is only traced.
    while (!rest.empty()) {
        if (!readField(takeLine(rest), header, console, trace)) return false;
    }
    return true;
}
