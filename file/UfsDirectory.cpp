// The directory walk. Entries come from the card, so each one is checked against the
// block it lies in before its name is looked at.
#include <algorithm>
#include <cstring>

#include "file/IoResult.h"
#include "file/UfsBlocks.h"
#include "file/UfsLayout.h"

namespace {

enum class Walk { goOn, stopped, damaged };

bool allZero(const std::uint8_t* bytes, std::uint32_t length) {
    return std::all_of(bytes, bytes + length, [](std::uint8_t byte) { return byte == 0; });
}

/// Hands the entries of one directory block of `length` bytes (at most 512) to
/// `visit`, up to the first damaged entry, which ends the block: nothing after it in
/// the block can be trusted, but no entry crosses into the next.
Walk walkBlock(const std::uint8_t* block, std::uint32_t length, bool newFormat, EntryVisitor visit, void* context) {
    std::uint32_t offset = 0;
    while (offset < length) {
        const std::uint8_t* entry = block + offset;
        if (length - offset < ufs::entryHeaderBytes) return Walk::damaged;
        std::uint32_t record = ufs::entryRecordLength(entry);
        std::uint32_t nameLength = ufs::entryNameLength(entry, newFormat);
        if (record < ufs::entryHeaderBytes || record > length - offset ||
            nameLength > record - ufs::entryHeaderBytes) {
            // Only a block never written, all zeros, holds no first entry.
            return offset == 0 && allZero(block, length) ? Walk::goOn : Walk::damaged;
        }
        const auto* name = reinterpret_cast<const char*>(entry + ufs::entryHeaderBytes);
        if (ufs::entryInode(entry) != 0 && visit(context, ufs::entryInode(entry), name, nameLength)) return Walk::stopped;
        offset += record;
    }
    return Walk::goOn;
}

struct Search {
    const char* name;
    std::uint32_t length;
    std::uint32_t number;
};

}  // namespace

IoResult walkDirectory(OpenFile& file, EntryVisitor visit, void* context) {
    UfsFile& state = *file.fileSystemData;
    bool newFormat = state.superblock.maxSymlinkLength > 0;
    std::uint64_t size = ufs::inodeSize(state.inode);
    // A damaged entry costs only the rest of its 512-byte directory block; the other
    // blocks, those of the same file-system block too, are still searched. Where the
    // first damaged one lay is told only when the entries run out.
    bool damaged = false;
    std::uint32_t damagedBlock = 0;
    for (state.seekPosition = 0; state.seekPosition < size;) {
        IoResult result = skipHoles(file);
        if (result != io::ok) return result;
        if (state.seekPosition >= size) break;
        const std::uint8_t* block = nullptr;
        std::uint32_t bytes = 0;
        result = bufReadFile(file, block, bytes);
        if (result != io::ok) return result;
        for (std::uint32_t at = 0; at < bytes; at += ufs::directoryBlockBytes) {
            std::uint32_t length = std::min(bytes - at, ufs::directoryBlockBytes);
            Walk walk = walkBlock(block + at, length, newFormat, visit, context);
            if (walk == Walk::stopped) return io::ok;
            if (walk == Walk::damaged && !damaged) {
                damaged = true;
                damagedBlock = state.seekPosition + at;
            }
        }
        state.seekPosition += bytes;
    }
    if (damaged) return noteFailure(io::noSuchFile, u"ufs: corrupt directory entry in the block at %u\n", damagedBlock);
    return io::noSuchFile;
}

IoResult searchDirectory(OpenFile& file, const char* name, std::uint32_t length, std::uint32_t& number) {
    Search search{name, length, 0};
    IoResult result = walkDirectory(
        file,
        [](void* context, std::uint32_t entryNumber, const char* entryName, std::uint32_t entryLength) {
            auto& wanted = *static_cast<Search*>(context);
            if (entryLength != wanted.length || std::memcmp(entryName, wanted.name, entryLength) != 0) return false;
            wanted.number = entryNumber;
            return true;
        },
        &search);
    if (result == io::ok) number = search.number;
    return result;
}
