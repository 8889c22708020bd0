// Inodes and the block map: from a file block to its fragment on the disk.
#include <cstring>

#include "file/IoResult.h"
#include "file/UfsBlocks.h"
#include "file/UfsLayout.h"
#include "file/Winblk.h"

namespace {

/// Reads indirect block `address` into the block buffer, which its caller has marked as
/// holding no file block, and yields entry `index`.
IoResult readIndirect(OpenFile& file, std::uint32_t address, std::uint64_t index, std::uint32_t& entry) {
    UfsFile& state = *file.fileSystemData;
    IoResult result = readFragments(file, address, state.superblock.blockSize, state.blockBuffer.get());
    if (result != io::ok) return result;
    entry = le::load32(state.blockBuffer.get() + 4 * index);
    return io::ok;
}

/// Keeps the map of the file blocks of `group` for the reads that follow: the entries
/// of its indirect block, or all holes when `entries` is null.
void keepGroup(UfsFile& state, std::int64_t group, const std::uint8_t* entries) {
    if (!state.indexCache) return;
    std::size_t bytes = std::size_t{state.superblock.addressesPerBlock} * 4;
    if (entries != nullptr) {
        std::memcpy(state.indexCache.get(), entries, bytes);
    } else {
        std::memset(state.indexCache.get(), 0, bytes);
    }
    state.cachedIndexGroup = group;
}

}  // namespace

IoResult readFragments(OpenFile& file, std::uint64_t fragment, std::uint32_t length, void* buffer) {
    const UfsSuperblock& sb = file.fileSystemData->superblock;
    std::uint64_t count = (std::uint64_t{length} + sb.fragmentSize() - 1) / sb.fragmentSize();
    if (fragment >= sb.fragments || count > sb.fragments - fragment || (fragment << sb.sectorShift) > 0xFFFFFFFF) {
        return noteFailure(io::invalid, u"ufs: fragment %u is beyond the file system of %u fragments\n",
                           static_cast<std::uint32_t>(fragment), sb.fragments);
    }
    auto sector = static_cast<std::uint32_t>(fragment << sb.sectorShift);
    std::uint32_t done = 0;
    IoResult result = file.deviceSwitch->strategy(file.deviceData.get(), deviceRead, sector, length, buffer, &done);
    if (result != io::ok) return result;
    return done < length ? io::ioError : io::ok;
}

IoResult readInode(OpenFile& file, std::uint32_t number) {
    UfsFile& state = *file.fileSystemData;
    const UfsSuperblock& sb = state.superblock;
    if (std::uint64_t{number} >= std::uint64_t{sb.inodesPerGroup} * sb.groups) {
        return noteFailure(io::invalid, u"ufs: inode %u is beyond the file system\n", number);
    }
    // Unsigned arithmetic: an address that comes out negative wraps to one that
    // readFragments refuses.
    std::uint64_t group = number / sb.inodesPerGroup;
    auto step = static_cast<std::uint64_t>(std::int64_t{sb.groupOffsetStep});
    auto mask = static_cast<std::uint64_t>(std::int64_t{sb.groupOffsetMask});
    std::uint64_t groupStart = std::uint64_t{sb.fragmentsPerGroup} * group + step * (group & ~mask);
    std::uint64_t blockInGroup = (number % sb.inodesPerGroup) / sb.inodesPerBlock;
    std::uint64_t address = groupStart + sb.inodeBlockOffset + (blockInGroup << sb.fragmentShift);
    state.bufferBlock = -1;
    state.cachedIndexGroup = -1;
    IoResult result = readFragments(file, address, sb.blockSize, state.blockBuffer.get());
    if (result != io::ok) return result;
    std::memcpy(state.inode, state.blockBuffer.get() + (number % sb.inodesPerBlock) * UfsFile::inodeBytes,
                UfsFile::inodeBytes);
    // Positions are 32-bit; a larger file could only be read wrapped around.
    if (ufs::inodeSize(state.inode) > 0xFFFFFFFF) {
        return noteFailure(io::fileTooBig, u"ufs: inode %u is too big\n", number);
    }
    return io::ok;
}

IoResult blockMap(OpenFile& file, std::uint32_t fileBlock, std::uint32_t& address) {
    UfsFile& state = *file.fileSystemData;
    if (fileBlock < ufs::directBlocks) {
        address = ufs::inodeDirect(state.inode, fileBlock);
        return io::ok;
    }
    std::uint64_t block = fileBlock - ufs::directBlocks;
    // Indirect blocks begin at multiples of their entry count in this numbering, so a
    // group of that many file blocks is one indirect block's worth.
    const std::uint32_t entries = state.superblock.addressesPerBlock;
    auto group = static_cast<std::int64_t>(block / entries);
    if (state.indexCache && group == state.cachedIndexGroup) {
        address = state.indexCache[block % entries];
        return io::ok;
    }
    // The level counts the address bits that the remaining indirect blocks resolve.
    std::uint32_t shift = state.indirectShift;
    std::uint32_t level = 0;
    for (;;) {
        level += shift;
        if (level > ufs::indirectLevels * shift) {
            return noteFailure(io::fileTooBig, u"ufs: file block %u is beyond the indirect blocks\n", fileBlock);
        }
        if (block < std::uint64_t{1} << level) break;
        block -= std::uint64_t{1} << level;
    }
    address = ufs::inodeIndirect(state.inode, level / shift - 1);
    std::uint64_t index = 0;
    do {
        level -= shift;
        if (address == 0) {
            // A hole above the last indirect block: every block of the group is one.
            keepGroup(state, group, nullptr);
            return io::ok;
        }
        index = block >> level;
        IoResult result = readIndirect(file, address, index, address);
        if (result != io::ok) return result;
        block &= (std::uint64_t{1} << level) - 1;
    } while (level > 0);
    keepGroup(state, group, state.blockBuffer.get());
    return io::ok;
}

std::uint64_t holeEnd(const UfsFile& state, std::uint32_t fileBlock) {
    if (fileBlock < ufs::directBlocks || !state.indexCache) return std::uint64_t{fileBlock} + 1;
    const std::uint32_t entries = state.superblock.addressesPerBlock;
    std::uint64_t block = fileBlock - ufs::directBlocks;
    if (static_cast<std::int64_t>(block / entries) != state.cachedIndexGroup) return std::uint64_t{fileBlock} + 1;
    std::uint64_t index = block % entries + 1;
    while (index < entries && state.indexCache[index] == 0) ++index;
    return fileBlock - block % entries + index;
}
