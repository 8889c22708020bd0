// Reading the open file: the block under the position, and the operations on it.
#include <algorithm>
#include <cstring>

#include "file/IoResult.h"
#include "file/UfsBlocks.h"
#include "file/UfsLayout.h"

namespace {

/// The length of file block `fileBlock` on the disk: whole fragments for a short last
/// direct block, the block size otherwise.
std::uint32_t blockLength(const UfsFile& state, std::uint32_t fileBlock) {
    const UfsSuperblock& sb = state.superblock;
    std::uint64_t size = ufs::inodeSize(state.inode);
    // Only a direct block that holds the end of the file can be short. With 8192-byte blocks,
    // 1024-byte fragments and size 10000, block 1 ends at 16384 > 10000, so its length is (1808 +
    // 1023) & ~1023 = 2048.
    if (fileBlock < ufs::directBlocks && (std::uint64_t{fileBlock} + 1) << sb.blockShift > size) {
        return static_cast<std::uint32_t>(((size & sb.blockOffsetMask) + sb.fragmentOffsetMask) & sb.fragmentMask);
    }
    return sb.blockSize;
}

/// Brings `fileBlock` into the block buffer, as zeros when it is a hole.
IoResult loadBlock(OpenFile& file, std::uint32_t fileBlock, std::uint32_t length) {
    UfsFile& state = *file.fileSystemData;
    // If mapping or reading fails, the buffer stays claimed by no block, so its partly overwritten
    // contents are not reused.
    state.bufferBlock = -1;  // indirect blocks pass through the buffer on the way
    std::uint32_t address = 0;
    IoResult result = blockMap(file, fileBlock, address);
    if (result != io::ok) return result;
    // Address 0 is a hole: its bytes read as zeros, and nothing is read from the disk.
    if (address == 0) {
        std::memset(state.blockBuffer.get(), 0, length);
    } else {
        result = readFragments(file, address, length, state.blockBuffer.get());
        if (result != io::ok) return result;
    }
    state.bufferBlock = fileBlock;
    state.bufferLength = length;
    return io::ok;
}

}  // namespace

// Moves the position forward past unmapped blocks, stopping at a mapped block, at the block
// already buffered, at a mapping failure, or at the end of the file.
IoResult skipHoles(OpenFile& file) {
    UfsFile& state = *file.fileSystemData;
    const UfsSuperblock& sb = state.superblock;
    std::uint64_t size = ufs::inodeSize(state.inode);
    while (state.seekPosition < size) {
        std::uint32_t fileBlock = state.seekPosition >> sb.blockShift;
        if (fileBlock == state.bufferBlock) return io::ok;
        state.bufferBlock = -1;  // indirect blocks pass through the buffer on the way
        std::uint32_t address = 0;
        IoResult result = blockMap(file, fileBlock, address);
        if (result != io::ok || address != 0) return result;
        // The hole's end from holeEnd is turned into a byte position and capped at the size. If
        // holeEnd gave 5 with 8192-byte blocks, the position would become 40960.
        state.seekPosition = static_cast<std::uint32_t>(std::min(holeEnd(state, fileBlock) << sb.blockShift, size));
    }
    return io::ok;
}

IoResult bufReadFile(OpenFile& file, const std::uint8_t*& data, std::uint32_t& length) {
    UfsFile& state = *file.fileSystemData;
    const UfsSuperblock& sb = state.superblock;
    std::uint32_t position = state.seekPosition;
    // With 8192-byte blocks, position 9000 is offset 808 in file block 1.
    auto offset = static_cast<std::uint32_t>(position & sb.blockOffsetMask);
    std::uint32_t fileBlock = position >> sb.blockShift;
    if (fileBlock != state.bufferBlock) {
        IoResult result = loadBlock(file, fileBlock, blockLength(state, fileBlock));
        if (result != io::ok) return result;
    }
    data = state.blockBuffer.get() + offset;
    // ufsRead calls this only while the position is below the file size, so `left` is positive
    // there.
    auto left = static_cast<std::uint32_t>(ufs::inodeSize(state.inode) - position);
    // The bytes run to the end of the block's on-disk length or of the file, whichever comes
    // first. In the example above, a 2048-byte block gives 1240 bytes.
    length = std::min(state.bufferLength - offset, left);
    return io::ok;
}

namespace {

/// The bytes from the position to the end of the blocks read ahead (or of the file),
/// when the position's block is one of them.
bool heldInRun(const UfsFile& state, const std::uint8_t*& data, std::uint32_t& length) {
    const UfsSuperblock& sb = state.superblock;
    std::uint32_t position = state.seekPosition;
    std::uint32_t fileBlock = position >> sb.blockShift;
    // The subtraction is unsigned, so a block before runFirst wraps to a huge value and fails the
    // same single test; a runBlocks of 0 holds no run.
    if (fileBlock - state.runFirst >= state.runBlocks) return false;
    // With runFirst 4, block 6, 8192-byte blocks and offset 100, `at` is 16384 + 100.
    std::uint32_t at = ((fileBlock - state.runFirst) << sb.blockShift) + static_cast<std::uint32_t>(position & sb.blockOffsetMask);
    data = state.runBuffer.get() + at;
    auto left = static_cast<std::uint32_t>(ufs::inodeSize(state.inode) - position);
    length = std::min((state.runBlocks << sb.blockShift) - at, left);
    return true;
}

/// Delivers the next bytes at the position into `out`: `piece` receives their count.
IoResult readPiece(OpenFile& file, std::uint8_t* out, std::uint32_t count, bool& runs, std::uint32_t& piece) {
    UfsFile& state = *file.fileSystemData;
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    piece = 0;
    // The block buffer is tried first, then the read-ahead run, then a new run while runs are
    // still allowed.
    bool buffered = state.seekPosition >> state.superblock.blockShift == state.bufferBlock;
    if (!buffered && !heldInRun(state, data, length) && runs) {
        IoResult result = readRun(file, out, count, runs, piece);
        // A nonzero piece means readRun already copied whole blocks into `out`. Otherwise it may
        // have filled the run buffer, which heldInRun picks up; if it found no run, `data` stays
        // null and the block buffer is used.
        if (result != io::ok || piece != 0) return result;
        heldInRun(state, data, length);
    }
    if (data == nullptr) {
        IoResult result = bufReadFile(file, data, length);
        if (result != io::ok) return result;
    }
    piece = std::min(count, length);
    std::memcpy(out, data, piece);
    return io::ok;
}

}  // namespace

// Reading at or past the end stops with ok and the unread count left in `remaining`. `runs` lives
// for one call: a failed run read sends the rest of this call to block-by-block reads.
IoResult ufsRead(OpenFile& file, void* buffer, std::uint32_t count, std::uint32_t* remaining) {
    IoResult result = file.fileSystemData ? io::ok : io::invalid;
    auto* out = static_cast<std::uint8_t*>(buffer);
    bool runs = true;
    while (result == io::ok && count > 0) {
        UfsFile& state = *file.fileSystemData;
        if (state.seekPosition >= ufs::inodeSize(state.inode)) break;
        std::uint32_t piece = 0;
        result = readPiece(file, out, count, runs, piece);
        if (result != io::ok) break;
        state.seekPosition += piece;
        out += piece;
        count -= piece;
    }
    if (remaining != nullptr) *remaining = count;
    return result;
}

// The file system is only read: nothing is written, and all of `count` is reported as remaining.
IoResult ufsWrite(OpenFile&, const void*, std::uint32_t count, std::uint32_t* remaining) {
    if (remaining != nullptr) *remaining = count;
    return io::readOnly;
}

std::int64_t ufsSeek(OpenFile& file, std::int64_t offset, SeekOrigin origin) {
    // Positions are held in 32 bits, so offsets and results outside 0 to 0xFFFFFFFF are refused
    // with -1.
    constexpr std::int64_t limit = 0xFFFFFFFF;
    if (!file.fileSystemData || offset < -limit || offset > limit) return -1;
    UfsFile& state = *file.fileSystemData;
    std::int64_t position = 0;
    switch (origin) {
        case SeekOrigin::start: position = offset; break;
        case SeekOrigin::position: position = std::int64_t{state.seekPosition} + offset; break;
        // The offset is subtracted from the end: offset 10 in a 100-byte file gives position 90.
        case SeekOrigin::end: position = static_cast<std::int64_t>(ufs::inodeSize(state.inode)) - offset; break;
        default: return -1;
    }
    if (position < 0 || position > limit) return -1;
    state.seekPosition = static_cast<std::uint32_t>(position);
    return position;
}

IoResult ufsStat(OpenFile& file, UfsStat* status) {
    if (!file.fileSystemData) return io::invalid;
    const std::uint8_t* inode = file.fileSystemData->inode;
    *status = {ufs::inodeMode(inode), ufs::inodeOwner(inode), ufs::inodeGroup(inode),
               static_cast<std::uint32_t>(ufs::inodeSize(inode))};
    return io::ok;
}

IoResult ufsClose(OpenFile& file) {
    // Frees the state and its buffers; afterwards ufsRead and ufsStat find no state and return
    // invalid.
    file.fileSystemData.reset();
    return io::ok;
}
