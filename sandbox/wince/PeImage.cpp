/*
 * Reads a PE program file into a laid-out image. readPeImage checks the MZ header, the PE header
 * and the 32-bit optional header, and sizes a zeroed buffer of SizeOfImage bytes. It copies the
 * headers into that buffer, and placeSections then copies each section's raw data to its relative
 * address. readImports walks the import descriptors inside the laid-out image rather than the
 * file, so every relative address is an offset into image.bytes. Every read goes through Bytes,
 * which gives nothing instead of reading past the end, and each failure comes back as a one-line
 * string in the variant.
 */
#include "sandbox/wince/PeImage.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

namespace sandbox::wince {

namespace {

// Bigger than any program a handheld's RAM could hold; it bounds what a damaged
// header can make the reader allocate.
constexpr std::uint32_t largestImage = 64u << 20;
// Fixed sizes from the PE format: one section header, one import descriptor.
constexpr std::uint32_t sectionHeaderSize = 40;
constexpr std::uint32_t importDescriptorSize = 20;
// Index of the import table among the optional header's data directories.
constexpr unsigned importDirectory = 1;
// Far more than any program imports; it bounds what a damaged import table can make
// the reader hold.
constexpr std::size_t mostImports = 4096;

/// Little-endian reads that fail instead of reading past the end.
class Bytes {
public:
    // Holds a view only, so the bytes it reads must outlive it.
    explicit Bytes(std::span<const std::uint8_t> data) : data(data) {}
    // Offsets are 64-bit, so a 32-bit offset taken from the file cannot wrap when the length is
    // added; offset 0xFFFFFFFF with length 4 is simply out of range.
    bool has(std::uint64_t offset, std::uint64_t length) const { return offset + length <= data.size(); }
    std::optional<std::uint32_t> word(std::uint64_t offset) const { return number(offset, 4); }
    std::optional<std::uint16_t> half(std::uint64_t offset) const {
        auto value = number(offset, 2);
        return value ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(*value)) : std::nullopt;
    }
    /// The zero-terminated text at `offset`, or nothing when it runs off the end.
    std::optional<std::string> text(std::uint64_t offset) const {
        // The terminator must lie inside the data; text that reaches the end without one is
        // refused rather than cut short.
        if (offset >= data.size()) return std::nullopt;
        auto begin = data.begin() + static_cast<std::ptrdiff_t>(offset);
        auto end = std::find(begin, data.end(), 0);
        if (end == data.end()) return std::nullopt;
        return std::string(begin, end);
    }

private:
    // Assembles the value least significant byte first: bytes 0x34 0x12 read with length 2 give
    // 0x1234.
    std::optional<std::uint32_t> number(std::uint64_t offset, unsigned length) const {
        if (!has(offset, length)) return std::nullopt;
        std::uint32_t value = 0;
        for (unsigned i = 0; i < length; ++i) value |= std::uint32_t{data[offset + i]} << (8 * i);
        return value;
    }
    std::span<const std::uint8_t> data;
};

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

using Failure = std::string;

/// Copies each section into the laid-out image; a failure names the section.
std::optional<Failure> placeSections(const Bytes& file, std::span<const std::uint8_t> data, std::uint64_t table,
                                     unsigned count, PeImage& image) {
    for (unsigned i = 0; i < count; ++i) {
        std::uint64_t header = table + std::uint64_t{i} * sectionHeaderSize;
        if (!file.has(header, sectionHeaderSize)) return "the section table runs past the end of the file";
        // The name field is 8 raw bytes cut at the first NUL; a name of exactly 8 characters has
        // no NUL and keeps all 8.
        std::string name(reinterpret_cast<const char*>(data.data() + header), 8);
        name = name.substr(0, name.find('\0'));
        // These dereferences cannot fail, because has(header, 40) above covers offsets 8 through
        // 23.
        std::uint32_t virtualSize = *file.word(header + 8), address = *file.word(header + 12);
        std::uint32_t rawSize = *file.word(header + 16), rawOffset = *file.word(header + 20);
        // The bounds check uses the larger of the two sizes, so neither the copy nor the section's
        // zero-filled tail can reach past the image.
        std::uint64_t span = std::max(virtualSize, rawSize);
        if (std::uint64_t{address} + span > image.bytes.size())
            return "section " + name + " lies outside the image";
        // A zero virtual size copies the raw size; otherwise the smaller size is copied. For
        // example, raw 0x400 and virtual 0x120 copy 0x120 bytes, and any bytes not copied stay
        // zero from the buffer's fill.
        std::uint32_t copied = virtualSize == 0 ? rawSize : std::min(rawSize, virtualSize);
        if (copied != 0 && !file.has(rawOffset, copied)) return "section " + name + " runs past the end of the file";
        if (copied != 0) std::memcpy(image.bytes.data() + address, data.data() + rawOffset, copied);
    }
    return std::nullopt;
}

/// Reads the import directory of the laid-out image.
std::optional<Failure> readImports(std::uint32_t directory, PeImage& image) {
    // The view stays valid while imports are pushed, because only image.imports grows and
    // image.bytes is not resized.
    Bytes laid(image.bytes);
    // The loop ends at an all-zero descriptor or fails once a descriptor runs out of the image, so
    // a table with no terminator still stops.
    for (std::uint64_t d = directory;; d += importDescriptorSize) {
        if (!laid.has(d, importDescriptorSize)) return "the import directory lies outside the image";
        // Lookup table at offset 0, DLL name at offset 12, slots at offset 16 of each descriptor.
        std::uint32_t lookup = *laid.word(d), dllName = *laid.word(d + 12), slots = *laid.word(d + 16);
        if (lookup == 0 && dllName == 0 && slots == 0) return std::nullopt;
        std::optional<std::string> dll = laid.text(dllName);
        if (!dll) return "an import names a DLL outside the image";
        // Without a lookup table the slots themselves name the functions.
        std::uint32_t names = lookup != 0 ? lookup : slots;
        // Each DLL's list ends at a zero entry; the mostImports check bounds the total across all
        // DLLs.
        for (std::uint64_t i = 0;; ++i) {
            std::optional<std::uint32_t> entry = laid.word(names + 4 * i);
            if (!entry || !laid.has(slots + 4 * i, 4)) return "the imports from " + *dll + " run outside the image";
            if (*entry == 0) break;
            if (image.imports.size() == mostImports) return "the program imports too many functions";
            std::string name;
            // With the top bit set, the entry is an ordinal, and only its low 16 bits are kept.
            if ((*entry & 0x80000000u) != 0) {
                name = std::to_string(*entry & 0xFFFF);
                name.insert(name.begin(), '#');  // an ordinal, as "#N"; built so to spare GCC 12 a false -Wrestrict
            } else {
                // The name follows a two-byte hint, which is skipped.
                std::optional<std::string> text = laid.text(std::uint64_t{*entry} + 2);
                if (!text) return "an import from " + *dll + " is named outside the image";
                name = *text;
            }
            // The slot is kept relative to the image base, which is also its index into
            // image.bytes.
            image.imports.push_back({lower(*dll), name, static_cast<std::uint32_t>(slots + 4 * i)});
        }
    }
}

}  // namespace

std::variant<PeImage, std::string> readPeImage(std::span<const std::uint8_t> data) {
    Bytes file(data);
    // The first 0x40 bytes must be present, because the PE header's offset is read at 0x3C.
    if (!file.has(0, 0x40) || data[0] != 'M' || data[1] != 'Z') return Failure("not a program: no MZ header");
    // Any offset taken from here is accepted only when the 24-byte PE header fits the file.
    std::uint32_t pe = *file.word(0x3C);
    if (!file.has(pe, 24) || std::memcmp(data.data() + pe, "PE\0\0", 4) != 0)
        return Failure("not a program: no PE header");
    PeImage image{};
    image.machine = *file.half(pe + 4);
    unsigned sections = *file.half(pe + 6);
    std::uint16_t optionalSize = *file.half(pe + 20);
    std::uint64_t optional = pe + 24;
    // At least 96 bytes are required so that every fixed field read below, up to offset 92 plus 4,
    // lies inside the header; the data directories are bounded separately further down.
    if (optionalSize < 96 || !file.has(optional, optionalSize) || *file.half(optional) != 0x10B)
        return Failure("not a program: no 32-bit optional header");
    image.entry = *file.word(optional + 16);
    image.imageBase = *file.word(optional + 28);
    image.subsystemMajor = *file.half(optional + 48);
    image.subsystemMinor = *file.half(optional + 50);
    std::uint32_t imageSize = *file.word(optional + 56), headerSize = *file.word(optional + 60);
    image.stackReserve = *file.word(optional + 72);
    std::uint32_t directories = *file.word(optional + 92);
    // Bounds the allocation below, so a damaged size cannot make the reader request gigabytes.
    if (imageSize == 0 || imageSize > largestImage) return Failure("the image size is out of range");
    // Keeping headerSize at or below imageSize lets the headers' memcpy fit the buffer.
    if (headerSize > imageSize || !file.has(0, headerSize)) return Failure("the headers lie outside the image");
    if (image.entry >= imageSize) return Failure("the entry point lies outside the image");
    image.bytes.assign(imageSize, 0);
    std::memcpy(image.bytes.data(), data.data(), headerSize);
    // The section table starts right after the optional header, whatever that header's declared
    // size.
    if (auto failure = placeSections(file, data, optional + optionalSize, sections, image)) return *failure;
    // Directory entries are 8 bytes each, starting at offset 96 of the optional header.
    std::uint64_t directoryEntry = optional + 96 + 8 * importDirectory;
    // A file whose directories stop before the import entry has no imports; this is not treated as
    // a failure.
    if (directories <= importDirectory || directoryEntry + 8 > optional + optionalSize) return image;
    std::uint32_t imports = *file.word(directoryEntry);
    if (imports == 0) return image;
    if (auto failure = readImports(imports, image)) return *failure;
    return image;
}

}  // namespace sandbox::wince
