/*
 * Builds JSON text by hand. jsonString quotes and escapes a string. JsonObject appends key and
 * value pairs into one comma-separated text that str wraps in braces. jsonArray joins items that
 * are already JSON. Each JsonObject method returns the object, so fields chain in the order
 * written.
 */
#include "cli/Json.h"

#include <cstdio>

#include "cli/TerminalText.h"

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        // A length of 0 means the byte at i starts no valid sequence. That single byte becomes
        // U+FFFD, and the scan goes on with the next byte.
        std::size_t length = utf8SequenceLength(text, i);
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
    // The comma goes only before the second and later fields, so an object with no fields prints
    // as {}.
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
    // Two items a and b give "[", then a line "  a,", then "  b", then "]". No items give "[]".
    for (std::size_t i = 0; i < items.size(); ++i) out += (i == 0 ? "\n  " : ",\n  ") + items[i];
    return out + (items.empty() ? "]" : "\n]");
}
