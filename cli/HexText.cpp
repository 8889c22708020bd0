/*
 * Formats numbers as 0x-prefixed lowercase hex. hexAddress pads to eight digits, so 4096 prints
 * 0x00001000; hexNumber does not pad.
 */
#include "cli/HexText.h"

#include <cstdio>

std::string hexAddress(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08llx", static_cast<unsigned long long>(value));
    return text;
}

std::string hexNumber(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}
