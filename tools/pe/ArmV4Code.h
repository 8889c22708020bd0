// Holds the linked program's code to what an ARMv4 processor (SA-1110) can run.
//
// The toolchain's libraries are ARMv4T builds that return with `bx Rm`, which an ARMv4
// core does not have; the linker turns each into `mov pc, Rm` (--fix-v4bx) where a
// relocation marks it. An instruction that no relocation marked, Thumb code, or an
// ARMv5 `blx` would still reach the executable, so the writer refuses them here, where
// the mapping symbols say what is code.
#pragma once

#include <string>

#include "ElfImage.h"

namespace pe {

/// True when the ARM code of `image`'s loadable segments holds no `bx` or `blx` and no
/// Thumb code; otherwise false with a line in `error` that names the first address.
bool checkArmV4(const ElfImage& image, std::string& error);

}  // namespace pe
