// How a failed assertion shows a result of the block-device layer or the UFS reader:
// its number and the reason it brings.
#pragma once

#include <ostream>

#include "file/IoResult.h"
#include "tests/support/SandboxTest.h"

namespace io {

inline void PrintTo(Code code, std::ostream* out) { *out << static_cast<int>(code); }

}  // namespace io

inline void PrintTo(const IoResult& result, std::ostream* out) {
    io::PrintTo(result.code(), out);
    if (result.reason()[0] != 0) *out << " (" << utf8(result.reason()) << ")";
}
