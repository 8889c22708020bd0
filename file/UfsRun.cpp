// Runs of whole blocks that lie one after another on the disk, read with one request
// each instead of one request a block.
#include <algorithm>

#include "file/IoResult.h"
#include "file/UfsBlocks.h"
#include "file/UfsLayout.h"

namespace {

/// Read-ahead for reads of less than a block: at least this much, or one block.
constexpr std::uint32_t runBufferBytes = 64u << 10;

struct Run {
    std::uint32_t address = 0;  // fragment of the first block
    std::uint32_t blocks = 0;
};

/// The block at `address` lies inside the file system, so that the run's one check of
/// its bounds refuses nothing that a read of its own block would not.
bool insideFileSystem(const UfsSuperblock& sb, std::uint64_t address) {
    return address + (std::uint64_t{1} << sb.fragmentShift) <= sb.fragments;
}

/// Up to `limit` whole blocks from `fileBlock` on (all inside the file), mapped and
/// following each other on the disk. No run (0 blocks) when `fileBlock` is a hole.
IoResult findRun(OpenFile& file, std::uint32_t fileBlock, std::uint32_t limit, Run& run) {
    UfsFile& state = *file.fileSystemData;
    const UfsSuperblock& sb = state.superblock;
    run = {};
    if (limit < 2) return io::ok;
    // Indirect blocks pass through the block buffer on the way.
    state.bufferBlock = -1;
    std::uint32_t address = 0;
    IoResult result = blockMap(file, fileBlock, address);
    if (result != io::ok || address == 0 || !insideFileSystem(sb, address)) return result;
    run = {address, 1};
    const std::uint32_t step = 1u << sb.fragmentShift;
    while (run.blocks < limit) {
        std::uint64_t expected = std::uint64_t{address} + std::uint64_t{run.blocks} * step;
        std::uint32_t next = 0;
        // A failure ahead of the block being read is met again, with its reason, when the
        // read reaches it block by block.
        bool mapped = blockMap(file, fileBlock + run.blocks, next) == io::ok;
        if (!mapped || next != expected || !insideFileSystem(sb, next)) break;
        ++run.blocks;
    }
    return io::ok;
}

/// Whole blocks from `fileBlock` up to the end of the file.
std::uint32_t blocksInFile(const UfsFile& state, std::uint32_t fileBlock) {
    std::uint64_t end = ufs::inodeSize(state.inode) >> state.superblock.blockShift;
    return end > fileBlock ? static_cast<std::uint32_t>(std::min<std::uint64_t>(end - fileBlock, 0xFFFFFFFF)) : 0;
}

}  // namespace

IoResult readRun(OpenFile& file, std::uint8_t* out, std::uint32_t count, bool& runs, std::uint32_t& delivered) {
    UfsFile& state = *file.fileSystemData;
    const UfsSuperblock& sb = state.superblock;
    std::uint32_t fileBlock = state.seekPosition >> sb.blockShift;
    bool aligned = (state.seekPosition & sb.blockOffsetMask) == 0;
    bool ahead = count < sb.blockSize;
    const std::uint32_t aheadBytes = std::max(runBufferBytes, sb.blockSize);
    delivered = 0;
    if (!aligned && !ahead) return io::ok;
    if (ahead && !state.runBuffer) state.runBuffer = makeHeapArray<std::uint8_t>(aheadBytes);
    if (ahead && !state.runBuffer) return io::ok;

    std::uint32_t room = (ahead ? aheadBytes : count) >> sb.blockShift;
    Run run;
    IoResult result = findRun(file, fileBlock, std::min(room, blocksInFile(state, fileBlock)), run);
    if (result != io::ok || run.blocks < 2) return result;

    std::uint32_t bytes = run.blocks << sb.blockShift;
    std::uint8_t* target = ahead ? state.runBuffer.get() : out;
    if (ahead) state.runBlocks = 0;
    if (readFragments(file, run.address, bytes, target) != io::ok) {
        runs = false;
        return io::ok;
    }
    if (ahead) {
        state.runFirst = fileBlock;
        state.runBlocks = run.blocks;
    } else {
        delivered = bytes;
    }
    return io::ok;
}
