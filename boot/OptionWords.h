// The extra kernel options as words: runs of characters apart from blanks and tabs.
// The argument vector and Linux's command line both take them word by word.
#pragma once

#include <string_view>

/// Calls `visit` with each word of `options` in order, until it returns false.
template <class Visit>
void forEachOptionWord(std::string_view options, Visit visit) {
    constexpr std::string_view blanks = " \t";
    std::size_t start = options.find_first_not_of(blanks);
    while (start != std::string_view::npos) {
        std::size_t end = options.find_first_of(blanks, start);
        std::string_view word = options.substr(start, end == std::string_view::npos ? end : end - start);
        if (!visit(word)) return;
        start = end == std::string_view::npos ? end : options.find_first_not_of(blanks, end);
    }
}
