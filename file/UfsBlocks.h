// The reader's internal steps, shared by its operations.
#pragma once

#include <cstdint>

#include "file/OpenFile.h"
#include "file/UfsFile.h"

/// Fills `superblock` from the 8192 raw bytes, which carry the UFS version 1 magic;
/// invalid, naming the field, when one would make the reader divide by zero, shift out
/// of range or leave its buffers.
[[nodiscard]] IoResult parseSuperblock(const std::uint8_t* raw, UfsSuperblock& superblock);

/// The invalid file system, with why the partition holds no UFS version 1 file system,
/// when the superblock at its usual place carries `magic` instead: another version or
/// byte order, or nothing known. May read the partition into `scratch` (8192 bytes) to
/// look further.
[[nodiscard]] IoResult refuseFileSystem(OpenFile& file, std::uint32_t magic, std::uint8_t* scratch);

/// Reads `length` bytes from fragment `fragment` into `buffer`. Fragments outside the
/// file system are invalid; a short read is an I/O error.
[[nodiscard]] IoResult readFragments(OpenFile& file, std::uint64_t fragment, std::uint32_t length, void* buffer);

/// Makes inode `number` the current one.
[[nodiscard]] IoResult readInode(OpenFile& file, std::uint32_t number);

/// The fragment address of `fileBlock` of the current inode in `address`; 0 for a hole.
[[nodiscard]] IoResult blockMap(OpenFile& file, std::uint32_t fileBlock, std::uint32_t& address);

/// The file block after `fileBlock`, a hole, that may be mapped: past the holes that
/// follow it in the kept indirect entries, else simply the next block.
std::uint64_t holeEnd(const UfsFile& state, std::uint32_t fileBlock);

/// Moves the position of the current inode past holes, to the first mapped block at or
/// after it (or the end of the file). The directory walk uses it: a hole holds no
/// entries, and a damaged directory may claim gigabytes of them.
[[nodiscard]] IoResult skipHoles(OpenFile& file);

/// The bytes of the current inode from the position to the end of its block (or of the
/// file) in `data` and `length`; never empty below the size.
[[nodiscard]] IoResult bufReadFile(OpenFile& file, const std::uint8_t*& data, std::uint32_t& length);

/// Reads two or more whole blocks at the position that follow each other on the disk
/// with one request: straight into `out` when `count` holds them, or, for a read of
/// less than a block, ahead into the run buffer. `delivered` receives the bytes put
/// into `out`. Does nothing when no such run starts at the position (one block is then
/// read as ever). A run that the disk refuses clears `runs`: the read goes on block by
/// block and meets the failure where it would have. Returns the result of mapping the
/// block at the position.
IoResult readRun(OpenFile& file, std::uint8_t* out, std::uint32_t count, bool& runs, std::uint32_t& delivered);

/// Writes the text of the current inode, a symbolic link of `length` bytes, to `out`:
/// from the inode when the file system keeps links that short there, else from its
/// first block. A longer link than the block holds is an I/O error.
[[nodiscard]] IoResult readLinkText(OpenFile& file, std::uint32_t length, char* out);

/// Handed each entry of a directory that names an inode: its inode number and its name
/// of `length` bytes (not terminated). True ends the walk.
using EntryVisitor = bool (*)(void* context, std::uint32_t number, const char* name, std::uint32_t length);

/// Hands the entries of the current inode, a directory, to `visit` in order, a block at
/// a time past its holes, until it returns true: ok then, no such file when the entries
/// run out, or the read's failure. A damaged entry, or a first record in a directory
/// block that is not all zeros, ends that 512-byte block and the walk goes on with the
/// next; when the entries then run out, the reason names the first damaged block by its
/// offset in the directory.
[[nodiscard]] IoResult walkDirectory(OpenFile& file, EntryVisitor visit, void* context);

/// Finds `name` (`length` bytes) in the current inode, a directory: no such file when
/// it is absent.
[[nodiscard]] IoResult searchDirectory(OpenFile& file, const char* name, std::uint32_t length, std::uint32_t& number);
