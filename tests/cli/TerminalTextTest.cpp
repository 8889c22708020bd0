// Names as tembrel ls prints them: nothing in a name can steer the terminal or start
// a line, and what is escaped can be told from what was written so.
#include <gtest/gtest.h>

#include "cli/TerminalText.h"

namespace {

TEST(TerminalText, EscapesControlsStrayBytesAndTheBackslash) {
    const struct {
        const char* what;
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain", "korvel.gz", "korvel.gz"},
        {"two, three and four bytes", "\xc3\xa9\xe3\x81\x82\xf0\x9f\x98\x80", "\xc3\xa9\xe3\x81\x82\xf0\x9f\x98\x80"},
        {"an escape sequence", "\x1b[31mred", "\\x1b[31mred"},
        {"a forged line", "a\nf          1 b", "a\\x0af          1 b"},
        {"NUL, tab, carriage return, DEL", std::string("\0\t\r\x7f", 4), "\\x00\\x09\\x0d\\x7f"},
        {"a C1 control (CSI) as UTF-8", "\xc2\x9b" "2J", "\\xc2\\x9b2J"},
        {"the character after the C1 controls", "\xc2\xa0", "\xc2\xa0"},
        {"a stray byte", "bad\x9b", "bad\\x9b"},
        {"a backslash, and one that looks like an escape", "a\\b\\x1b", "a\\\\b\\\\x1b"},
    };
    for (const auto& c : cases) EXPECT_EQ(terminalText(c.text), c.shown) << c.what;
}

}  // namespace
