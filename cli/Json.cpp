#include "cli/Json.h"

#include <cstdio>

namespace {

/// The length of the UTF-8 sequence at `at`, or 0 when it is no well-formed one.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                                            : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = at + 1; i < at + length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
    }
    // Overlong forms, surrogates and code points beyond U+10FFFF.
    unsigned char second = length > 1 ? byte(at + 1) : 0x80;
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second >= 0x90)) {
        return 0;
    }
    return length;
}

}  // namespace

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        std::size_t length = sequenceLength(text, i);
        if (length == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out + "\"";
}

JsonObject& JsonObject::field(std::string_view key, std::string_view json) {
    if (!fields_.empty()) fields_ += ", ";
    fields_ += jsonString(key) + ": ";
    fields_ += json;
    return *this;
}

JsonObject& JsonObject::text(std::string_view key, std::string_view value) { return field(key, jsonString(value)); }

JsonObject& JsonObject::number(std::string_view key, std::int64_t value) { return field(key, std::to_string(value)); }

JsonObject& JsonObject::flag(std::string_view key, bool value) { return field(key, value ? "true" : "false"); }

JsonObject& JsonObject::null(std::string_view key) { return field(key, "null"); }

JsonObject& JsonObject::raw(std::string_view key, std::string_view json) { return field(key, json); }

std::string jsonArray(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i == 0 ? "\n  " : ",\n  ") + items[i];
    return out + (items.empty() ? "]" : "\n]");
}
