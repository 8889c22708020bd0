// Numbers in hex as tembrel prints them.
#pragma once

#include <cstdint>
#include <string>

/// An address: 0x and at least eight digits, so that addresses line up.
std::string hexAddress(std::uint64_t value);
/// A size or an offset: 0x and its digits.
std::string hexNumber(std::uint64_t value);
