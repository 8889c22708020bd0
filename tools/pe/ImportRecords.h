// The program's imports, as its import thunks record them in the ELF section
// ".tembrel.imports": per import, the address of its slot in the import address
// table, the DLL and the function name. Each DLL's slots lie together and end in a
// zero word, so that they can serve as that DLL's import address table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ElfImage.h"

namespace pe {

struct ImportedDll {
    std::string name;                     // "coredll.dll"
    std::uint32_t firstSlot = 0;          // address of the first slot
    std::vector<std::string> functions;   // by slot, in address order
};

/// Reads the import records of `image` into `dlls`. Refuses, with a line in `error`, a
/// record that runs past its section, a slot outside the writable data, slots of one
/// DLL that are not consecutive, and a DLL's slots that lack their zero terminator.
bool readImports(const ElfImage& image, std::vector<ImportedDll>& dlls, std::string& error);

}  // namespace pe
