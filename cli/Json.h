// The JSON that tembrel's --json prints: objects built field by field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// `text` as a JSON string. Bytes that are not UTF-8 (a name on a card may hold
/// any) become U+FFFD, so that the document stays valid.
std::string jsonString(std::string_view text);

class JsonObject {
public:
    JsonObject& text(std::string_view key, std::string_view value);
    JsonObject& number(std::string_view key, std::int64_t value);
    JsonObject& flag(std::string_view key, bool value);
    JsonObject& null(std::string_view key);
    /// A value that is JSON already (an object or an array).
    JsonObject& raw(std::string_view key, std::string_view json);

    /// The object on one line.
    std::string str() const { return "{" + fields_ + "}"; }

private:
    JsonObject& field(std::string_view key, std::string_view json);
    std::string fields_;
};

/// The items, JSON already, as an array with one item a line.
std::string jsonArray(const std::vector<std::string>& items);
