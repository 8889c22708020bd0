// A kernel format made up for the tests: "TOYK", the word where the payload goes and
// is entered, then the payload.
#pragma once

#include <cstdint>
#include <vector>

#include "load/KernelFormat.h"

extern const KernelFormat toyKernelFormat;

/// A toy kernel whose `payload` goes to and is entered at `address`.
std::vector<std::uint8_t> toyKernel(std::uint32_t address, const std::vector<std::uint8_t>& payload);
