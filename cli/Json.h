// JSON text for tembrel's --json output.
#pragma once

#include <string>
#include <string_view>

/// `text` as a JSON string, quotes included: quotes, backslashes and control
/// characters escaped, other bytes as they are.
std::string jsonString(std::string_view text);
