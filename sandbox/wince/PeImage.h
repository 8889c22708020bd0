// A Windows CE program file (PE, ARM) read the way the handheld's loader reads it:
// headers, sections laid out at their addresses in one image, and the imports by DLL
// and name with the import-address-table slot each one fills.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace sandbox::wince {

/// One imported function and the slot of the import address table it fills.
struct PeImport {
    std::string dll;   // as the file names it, in lower case
    std::string name;  // "#N" for an import by ordinal
    std::uint32_t slot;  // address of the slot, relative to the image base
};

struct PeImage {
    static constexpr std::uint16_t armMachine = 0x01C0;

    std::uint16_t machine;
    std::uint32_t imageBase;
    std::uint32_t entry;  // relative to the image base
    std::uint16_t subsystemMajor;
    std::uint16_t subsystemMinor;
    std::uint32_t stackReserve;
    /// The image as the loader lays it out: SizeOfImage bytes, headers and sections at
    /// their relative addresses, the rest zero.
    std::vector<std::uint8_t> bytes;
    std::vector<PeImport> imports;
};

/// Reads `file`; on failure the string says what is wrong with it, in a line that
/// names the part at fault. It checks the file's own consistency only: whether a
/// machine can run the image is the loader's question.
std::variant<PeImage, std::string> readPeImage(std::span<const std::uint8_t> file);

}  // namespace sandbox::wince
