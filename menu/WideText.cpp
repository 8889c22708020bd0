#include "menu/WideText.h"

#include <cstdint>

// Read here rather than with wcstoll: the handheld's C library has 4-byte wide characters.
long readDecimal(const wchar_t* text) {
    while (*text == L' ' || *text == L'\t') ++text;
    bool negative = *text == L'-';
    if (*text == L'-' || *text == L'+') ++text;
    long long value = 0;
    for (; *text >= L'0' && *text <= L'9'; ++text) {
        value = value * 10 + (*text - L'0');
        if (value > INT32_MAX + 1LL) break;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<long>(value);
}
