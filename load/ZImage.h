// The zImage header and how far a zImage's decompressor and the kernel it unpacks
// write above the zImage's start.
#pragma once

#include <cstdint>

namespace zimage {

inline constexpr std::uint32_t magicOffset = 0x24;
inline constexpr std::uint32_t magic = 0x016F2818;
/// The image's end address; with the start address 0 it is the length.
inline constexpr std::uint32_t startOffset = 0x28;
inline constexpr std::uint32_t endOffset = 0x2C;
/// A second magic word tells that a table of facts about the image follows.
inline constexpr std::uint32_t tableMagicOffset = 0x34;
inline constexpr std::uint32_t tableMagic = 0x45454545;
inline constexpr std::uint32_t tableOffsetOffset = 0x38;
/// The table's entry that gives where the unpacked size is kept and the kernel's bss.
inline constexpr std::uint32_t sizeTag = 0x5A534C4B;
inline constexpr std::uint32_t headerBytes = 0x3C;

/// Where the zImage goes, and where Linux expects its tagged list: above the bank base.
inline constexpr std::uint32_t imageOffset = 0x8000;
inline constexpr std::uint32_t tagListOffset = 0x100;

struct Facts {
    /// Bytes of the image as it is staged.
    std::uint32_t length = 0;
    /// The unpacked kernel and its bss; 0 when the image does not tell them.
    std::uint32_t inflatedSize = 0;
    std::uint32_t bssSize = 0;
    /// The decompressor's heap; 0 when the image does not tell it.
    std::uint32_t mallocSize = 0;
};

/// Bytes above the zImage's start that the decompressor and the unpacked kernel may
/// write, rounded up to 1 MiB. The decompressor unpacks the kernel to where the
/// zImage starts, so it first copies itself, with its bss, stack and heap, behind the
/// unpacked size; the kernel then clears its bss behind its image. Both bounds are
/// added. An image that does not tell its unpacked size is taken to unpack to at most
/// four times its length, which the compressors the kernel offers stay within.
std::uint64_t kernelReach(const Facts& facts);

}  // namespace zimage
