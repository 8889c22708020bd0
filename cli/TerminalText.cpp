/*
 * Escapes text for a terminal. utf8SequenceLength checks one UTF-8 sequence at a time, and
 * terminalText walks the string by those lengths. It writes each byte of a control character and
 * each ill-formed byte as \xHH, doubles each backslash and copies everything else unchanged.
 */
#include "cli/TerminalText.h"

#include <cstdio>

std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    // Lead bytes 0xC0 and 0xC1 give 0 because they can only start overlong two-byte forms; stray
    // continuation bytes 0x80 to 0xBF and lead bytes from 0xF5 up give 0 as well.
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                            : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
    // Testing the end before reading any continuation byte keeps the loop inside text, and a
    // sequence cut off at the end counts as ill-formed.
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = at + 1; i < at + length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
    }
    // Overlong forms, surrogates and code points beyond U+10FFFF.
    unsigned char second = length > 1 ? byte(at + 1) : 0x80;
    // Example: E0 80 80 would spell U+0000 in three bytes and is caught by second < 0xA0; ED A0 80
    // would be U+D800, a surrogate.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second >= 0x90)) {
        return 0;
    }
    return length;
}

std::string terminalText(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = utf8SequenceLength(text, i);
        // U+0080 to U+009F, the C1 controls, are 0xC2 0x80 to 0xC2 0x9F.
        bool control = length == 1 ? lead < 0x20 || lead == 0x7F
                                   : length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (length == 0 || control) {
            // An ill-formed byte is escaped alone and the scan resumes at the very next byte, so
            // FF 41 gives \xff then A.
            std::size_t bytes = length == 0 ? 1 : length;
            for (std::size_t k = 0; k < bytes; ++k) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[i + k]));
                out += escaped;
            }
            i += bytes;
            continue;
        }
        // Doubling the backslash keeps a literal "\x41" in a name apart from an escaped byte,
        // since it comes out as \\x41.
        if (lead == '\\') out += '\\';
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}
