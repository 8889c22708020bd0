// A Windows CE program file as the sandbox's loader reads it: the headers, the sections
// laid out in the image and the imports by DLL and name.
#include <cstdint>
#include <span>
#include <variant>

#include "fuzz/check.h"
#include "sandbox/wince/PeImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto read = sandbox::wince::readPeImage(std::span(data, size));
    if (const auto* image = std::get_if<sandbox::wince::PeImage>(&read)) {
        // The loader writes each import's slot and enters at the entry: both must lie
        // in the image.
        for (const auto& import : image->imports) check(import.slot + 4ull <= image->bytes.size());
        check(image->entry < image->bytes.size());
    }
    return 0;
}
