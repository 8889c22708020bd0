// Writes the linked ARM program as a Windows CE executable: machine 0x01C0, the
// Windows CE GUI subsystem, a fixed image base (relocations stripped), one section per
// loadable segment, an import section, and a resource section when there are resources.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ElfImage.h"
#include "ImportRecords.h"
#include "Resources.h"

namespace pe {

struct PeOptions {
    std::uint32_t imageBase = 0x00010000;
    std::uint16_t subsystemMajor = 0;  // the oldest Windows CE release the program runs on
    std::uint16_t subsystemMinor = 0;
};

/// Lays out `image` (whose import slots it fills) as a PE file in `out`. Refuses, with
/// a line in `error`, a segment outside the image or not on a page boundary, segments
/// that overlap or leave a gap, and an entry point outside the code.
bool writePe(ElfImage& image, const std::vector<ImportedDll>& imports, const std::vector<Resource>& resources,
             const PeOptions& options, Bytes& out, std::string& error);

}  // namespace pe
