// The core library "coredll.dll" as the sandbox provides it. Its faults are in the
// machine's Faults (faults.coreLibrary).
#pragma once

#include <cstdint>

namespace sandbox {

struct CoreLibrary {
    /// LockPages reports physical address >> pageFrameShift for each page.
    std::uint32_t pageFrameShift = 0;

    // What the boot loader did with the library.
    int loads = 0;
    int frees = 0;
    int locks = 0;
    int unlocks = 0;
};

}  // namespace sandbox
