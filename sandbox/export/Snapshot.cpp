/*
 * Writes the machine's RAM at the switch as an ELF executable whose one loadable segment covers
 * all of RAM at its physical address, entered through a shim page. writeSnapshot picks the highest
 * page that nothing has touched for the shim. It writes ramOffset bytes of ELF headers, then every
 * frame of RAM in physical order, so file offset ramOffset + n holds physical address ramStart +
 * n. Frames that were never touched are written as fillByte without being created, and on a failed
 * write a partly written regular file is removed.
 */
#include "sandbox/export/Snapshot.h"

#include <array>
#include <cstring>
#include <vector>

#include "host/HostDirectory.h"
#include "host/HostFile.h"
#include "sandbox/export/SnapshotShimCode.h"

namespace sandbox {

namespace {

constexpr std::uint32_t frameSize = FramePool::frameSize;
/// The ELF header and its one program header, then RAM from this file offset on.
constexpr std::uint32_t ramOffset = 0x1000;

// Little-endian stores into a buffer the caller has already sized; put32 writes the low half
// first.
void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    put16(out, at, value & 0xFFFF);
    put16(out, at + 2, value >> 16);
}

/// An ELF32 little-endian ARM executable header with one loadable segment that holds
/// all of RAM at its physical address.
std::vector<std::uint8_t> elfHead(std::uint32_t entry, std::uint32_t ramStart, std::uint32_t ramSize) {
    std::vector<std::uint8_t> head(ramOffset, 0);
    const std::uint8_t ident[] = {0x7F, 'E', 'L', 'F', 1, 1, 1};
    std::memcpy(head.data(), ident, sizeof ident);
    put16(head, 16, 2);      // executable
    put16(head, 18, 40);     // ARM
    put32(head, 20, 1);      // version
    put32(head, 24, entry);
    put32(head, 28, 52);     // program headers right behind this header
    put32(head, 36, 0x05000000);  // EABI version 5
    put16(head, 40, 52);
    put16(head, 42, 32);
    put16(head, 44, 1);
    put16(head, 46, 40);
    std::size_t ph = 52;
    // The segment starts at file offset ramOffset, and its virtual and physical addresses are both
    // ramStart, so file byte 0x1000 lands at ramStart. File and memory sizes are equal.
    put32(head, ph, 1);  // PT_LOAD
    put32(head, ph + 4, ramOffset);
    put32(head, ph + 8, ramStart);
    put32(head, ph + 12, ramStart);
    put32(head, ph + 16, ramSize);
    put32(head, ph + 20, ramSize);
    put32(head, ph + 24, 7);  // read, write, execute
    put32(head, ph + 28, frameSize);
    return head;
}

/// The highest page of RAM that the boot loader left untouched.
bool freePage(const FramePool& memory, std::uint32_t& page) {
    // Walks down from the top of RAM: with ramSize 0x4000000 the first candidate is ramStart +
    // 0x3FFF000. A page counts as free only when existingFrame is null, meaning it was never
    // committed and never touched through the physical view.
    for (std::uint32_t offset = memory.ramSize(); offset >= frameSize; offset -= frameSize) {
        std::uint32_t candidate = memory.ramStart() + offset - frameSize;
        if (memory.existingFrame(candidate) == nullptr) {
            page = candidate;
            return true;
        }
    }
    return false;
}

/// The shim with the switch's arguments, and the switch behind it.
std::vector<std::uint8_t> entryCode(const SwitchRecord& record) {
    std::vector<std::uint8_t> code(snapshotShim::bytes, snapshotShim::bytes + snapshotShim::size);
    // The argument slots sit at shimArguments' offset from the shim's base, and each argument is
    // stored as a 32-bit word 4 bytes after the previous one.
    std::uint32_t arguments = snapshotShim::shimArguments.address - snapshotShim::base;
    for (std::size_t i = 0; i < record.args.size(); ++i) put32(code, arguments + 4 * i, record.args[i]);
    // The routine is located by its address relative to the base of the code it came from, and its
    // bytes are appended right after the shim's.
    const std::uint8_t* routine = record.code.bytes + (record.routine.address - record.code.base);
    code.insert(code.end(), routine, routine + record.routine.size);
    return code;
}

bool writeAll(host::File& file, const void* data, std::size_t length) {
    return file.write(data, length) == static_cast<std::int64_t>(length);
}

}  // namespace

bool writeSnapshot(Machine& machine, const SwitchRecord& record, const std::filesystem::path& path, SnapshotInfo& info,
                   std::string& error) {
    FramePool& memory = machine.frames;
    std::uint32_t shimPage = 0;
    if (!freePage(memory, shimPage)) {
        error = "no page of RAM is free for the snapshot's entry";
        return false;
    }
    // info is filled before the file is opened, so the caller has it even when the write fails.
    info = {shimPage, memory.ramStart(), memory.ramSize()};
    host::File file = host::File::open(path, host::File::Mode::createAlways);
    if (!file.isOpen()) {
        error = "can't create " + host::utf8Name(path) + ": " + std::strerror(file.error());
        return false;
    }
    std::vector<std::uint8_t> head = elfHead(shimPage, memory.ramStart(), memory.ramSize());
    bool written = writeAll(file, head.data(), head.size());
    std::vector<std::uint8_t> shim = entryCode(record);
    // Padded with zeros to one whole frame, because every page of the segment is written as
    // frameSize bytes.
    shim.resize(frameSize, 0);
    std::array<std::uint8_t, frameSize> fill;
    fill.fill(FramePool::fillByte);
    // The loop stops at the first short write, so file.error() still describes that write.
    for (std::uint32_t offset = 0; written && offset < memory.ramSize(); offset += frameSize) {
        std::uint32_t physical = memory.ramStart() + offset;
        const std::uint8_t* frame = memory.existingFrame(physical);
        // The shim takes the place of the free page. Committed or touched frames are written as
        // they are, and the rest come from one fill buffer, so taking the snapshot creates no
        // frames in the pool.
        const std::uint8_t* page = physical == shimPage ? shim.data() : frame != nullptr ? frame : fill.data();
        written = writeAll(file, page, frameSize);
    }
    if (written) return true;
    error = "can't write " + host::utf8Name(path) + ": " + std::strerror(file.error());
    // The file is closed, by replacing it with an empty one, before it is removed.
    file = host::File();
    // A part of a snapshot boots nothing; a device such as /dev/full stays.
    std::error_code ignored;
    // symlink_status does not follow a link, so only a regular file at the path itself is removed.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ignored)) &&
        std::filesystem::remove(path, ignored)) {
        error += " (the part written was removed)";
    }
    return false;
}

}  // namespace sandbox
