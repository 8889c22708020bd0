// Opening a file: the superblock, then the path from the root directory, following
// symbolic links.
#include <bit>
#include <cstring>

#include "file/IoResult.h"
#include "file/UfsBlocks.h"
#include "file/UfsLayout.h"
#include "file/Winblk.h"

namespace {

// Size of the `names` buffer in walkPath: a link's text plus the rest of the path plus its
// terminator must fit, so an expanded path holds at most 1023 characters.
constexpr std::uint32_t nameBufferBytes = 1024;
// Caps the links followed in one walk, so a loop of links ends with noSuchFile at the 33rd link
// instead of running forever.
constexpr std::uint32_t maximumLinks = 32;

/// Reads and checks the superblock, and gives the state its block buffer.
IoResult mountFileSystem(OpenFile& file) {
    UfsFile& state = *file.fileSystemData;
    HeapBytes raw = makeHeapArray<std::uint8_t>(ufs::superblockBytes);
    if (!raw) return io::outOfMemory;
    std::uint32_t done = 0;
    // Reads the 8192 superblock bytes starting at sector 16 of the partition into `raw`.
    IoResult result = file.deviceSwitch->strategy(file.deviceData.get(), deviceRead, ufs::superblockSector,
                                                  ufs::superblockBytes, raw.get(), &done);
    if (result != io::ok) {
        // The partition may not be where the file system is.
        if (file.deviceData) result.addReason(file.deviceData->remark);
        return result;
    }
    // A short read leaves part of `raw` unfilled, so nothing in it is parsed.
    if (done < ufs::superblockBytes) return io::invalid;
    auto magic = le::load32(raw.get() + ufs::magicOffset);
    // On a wrong magic, refuseFileSystem uses `raw` as scratch space to tell the user what the
    // partition holds instead.
    if (magic != ufs::magic) return refuseFileSystem(file, magic, raw.get());
    result = parseSuperblock(raw.get(), state.superblock);
    if (result != io::ok) return result;
    // parseSuperblock refuses an addressesPerBlock that is not a power of two, so the
    // trailing-zero count is its base-2 logarithm: 2048 addresses give a shift of 11.
    state.indirectShift = static_cast<std::uint32_t>(std::countr_zero(state.superblock.addressesPerBlock));
    // The block size is already held between 1376 and 65536 by parseSuperblock, so this buffer
    // holds exactly one block.
    state.blockBuffer = makeHeapArray<std::uint8_t>(state.superblock.blockSize);
    state.indexCache = makeHeapArray<std::uint32_t>(state.superblock.addressesPerBlock);
    return state.blockBuffer ? io::ok : io::outOfMemory;
}

// Tests the type bits of the inode last read into the state; for example, mode 0x41ED masked with
// 0xF000 gives 0x4000, a directory.
bool isType(const UfsFile& state, std::uint16_t type) { return (ufs::inodeMode(state.inode) & ufs::typeMask) == type; }

/// Replaces the followed link in the path: its text, then the rest of the path `rest`,
/// in `names`. Returns a result code.
IoResult expandLink(OpenFile& file, const char* rest, char* names) {
    // The link's length is the inode size, cut to 32 bits.
    auto length = static_cast<std::uint32_t>(ufs::inodeSize(file.fileSystemData->inode));
    std::size_t restLength = std::strlen(rest);
    // Summed in 64 bits so that a huge length cannot wrap; the 1 is for the terminator. For
    // example, 30 + 10 + 1 = 41 fits.
    if (std::uint64_t{length} + restLength + 1 > nameBufferBytes) {
        return noteFailure(io::noSuchFile, u"ufs: the path grows beyond %u bytes through a symbolic link\n",
                           nameBufferBytes - 1);
    }
    // The rest is moved first because it may itself lie inside `names` after an earlier expansion;
    // writing the link text first would overwrite it. memmove also copies the rest's terminator,
    // which ends the expanded path.
    std::memmove(names + length, rest, restLength + 1);
    return readLinkText(file, length, names);
}

/// Walks `path` from the root directory to the inode it names.
IoResult walkPath(OpenFile& file, const char* path) {
    UfsFile& state = *file.fileSystemData;
    char names[nameBufferBytes];
    std::uint32_t links = 0;
    std::uint32_t number = ufs::rootInode;
    IoResult result = readInode(file, number);
    const char* cursor = path;
    while (result == io::ok) {
        while (*cursor == '/') ++cursor;
        if (*cursor == 0) return io::ok;
        if (!isType(state, ufs::typeDirectory)) return io::notDirectory;
        const char* component = cursor;
        while (*cursor != 0 && *cursor != '/') ++cursor;
        // The parent is kept because a relative link is resolved from the directory that holds it.
        std::uint32_t parent = number;
        result = searchDirectory(file, component, static_cast<std::uint32_t>(cursor - component), number);
        if (result == io::ok) result = readInode(file, number);
        // A failure also continues here, so the loop test ends the walk and the final return
        // reports it.
        if (result != io::ok || !isType(state, ufs::typeSymlink)) continue;
        if (++links > maximumLinks) {
            return noteFailure(io::noSuchFile, u"ufs: more than %u symbolic links in the path\n", maximumLinks);
        }
        result = expandLink(file, cursor, names);
        if (result != io::ok) return result;
        cursor = names;
        // Absolute link text such as "/usr/lib" restarts at the root, while text such as "b/c"
        // restarts at the directory that held the link; the loop's slash skipping then consumes
        // the leading '/'.
        number = *cursor == '/' ? ufs::rootInode : parent;
        result = readInode(file, number);
    }
    return result;
}

}  // namespace

IoResult readLinkText(OpenFile& file, std::uint32_t length, char* out) {
    UfsFile& state = *file.fileSystemData;
    // Links shorter than the superblock's limit keep their text in the inode's 60-byte address
    // area; longer ones keep it in data blocks. A 20-byte link under a limit of 60 is copied from
    // the inode.
    if (static_cast<std::int64_t>(length) < state.superblock.maxSymlinkLength) {
        if (length > ufs::inlineLinkBytes) {
            return noteFailure(io::invalid, u"ufs: symbolic link of %u bytes cannot be held in its inode\n", length);
        }
        std::memcpy(out, ufs::inodeLinkText(state.inode), length);
        return io::ok;
    }
    // Reading the text moves the seek position, which ufsOpen resets once the walk ends.
    state.seekPosition = 0;
    const std::uint8_t* data = nullptr;
    std::uint32_t bytes = 0;
    IoResult result = length == 0 ? io::ok : bufReadFile(file, data, bytes);
    if (result != io::ok) return result;
    // Only one block's worth is delivered, so text longer than that part is an I/O error.
    if (bytes < length) return io::ioError;
    if (length > 0) std::memcpy(out, data, length);
    return io::ok;
}

IoResult ufsOpen(OpenFile& file, const char* path) {
    // Any failure after this point goes through ufsClose, which leaves fileSystemData null.
    file.fileSystemData = makeHeapRecord<UfsFile>();
    if (!file.fileSystemData) return io::outOfMemory;
    IoResult result = mountFileSystem(file);
    if (result == io::ok) result = walkPath(file, path);
    if (result != io::ok) {
        ufsClose(file);
        return result;
    }
    // Link reads during the walk may have moved the position, so it is reset here.
    file.fileSystemData->seekPosition = 0;
    return io::ok;
}
