#include "load/ZImage.h"

namespace zimage {

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;
/// The decompressor's own bss and stack, and its heap when the image does not tell it.
constexpr std::uint64_t decompressorData = 64 * 1024;
constexpr std::uint64_t defaultMalloc = 64 * 1024;
/// The page directory and alignment the decompressor adds around its copy.
constexpr std::uint64_t decompressorSlack = 16 * 1024 + 256;
constexpr std::uint64_t unknownRatio = 4;

}  // namespace

std::uint64_t kernelReach(const Facts& facts) {
    std::uint64_t unpacked = facts.inflatedSize != 0 ? std::uint64_t{facts.inflatedSize} + facts.bssSize
                                                     : unknownRatio * facts.length;
    std::uint64_t heap = facts.mallocSize != 0 ? facts.mallocSize : defaultMalloc;
    std::uint64_t reach = unpacked + facts.length + decompressorData + heap + decompressorSlack;
    return (reach + MiB - 1) / MiB * MiB;
}

}  // namespace zimage
