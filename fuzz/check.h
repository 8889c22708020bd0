#pragma once

#include <cstdlib>

/// A fuzz target's assertion: a broken expectation is a finding, so it aborts, and
/// libFuzzer keeps the input.
inline void check(bool condition) {
    if (!condition) std::abort();
}
