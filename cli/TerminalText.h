// Text from a card as a terminal may be given it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// The length of the UTF-8 sequence at `at` of `text`, or 0 when it is no
/// well-formed one (overlong, a surrogate, beyond U+10FFFF, or cut short).
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

/// `text` with every byte of a control character (C0, DEL and C1), and every byte
/// that is not UTF-8, written as \xHH, and a backslash as \\: a name can then neither
/// steer the terminal nor start a line of its own, and the form reads back unchanged.
std::string terminalText(std::string_view text);
