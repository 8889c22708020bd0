// coredll.dll's files and their enumeration, over the machine's object store.
#include <algorithm>
#include <vector>

#include "platform/files.h"
#include "sandbox/wince/ImportHandlers.h"
#include "sandbox/wince/ProgramProcess.h"

namespace sandbox::wince::handlers {

namespace {

// The guest's find record is 560 bytes with the name from offset 40 on; the static_assert below
// ties the name field to that size.
constexpr std::uint32_t findRecordSize = 560;
constexpr std::uint32_t findNameOffset = 40;
constexpr std::uint32_t chunkSize = 64 * 1024;

// Guest words and handles convert through a signed 32-bit value, so invalid handles keep their bit
// pattern both ways.
platform::Handle handleOf(std::uint32_t word) { return static_cast<std::int32_t>(word); }
std::uint32_t wordOf(platform::Handle handle) { return static_cast<std::uint32_t>(handle); }

/// Writes `value` to the guest word at `address` unless the program passed null.
void store(ImportCall& call, std::uint32_t address, std::uint32_t value) {
    if (address != 0) call.process.core().write(address, &value, 4);
}

/// Writes WIN32_FIND_DATAW for `entry`: the attributes and the name; the object store
/// gives the boot loader neither times nor sizes, so they are zero.
bool storeEntry(ImportCall& call, std::uint32_t address, const platform::FindData& entry) {
    std::vector<std::uint8_t> record(findRecordSize, 0);
    // The attributes go in the first four bytes, low byte first; everything else but the name
    // stays zero.
    for (unsigned i = 0; i < 4; ++i) record[i] = static_cast<std::uint8_t>(entry.attributes >> (8 * i));
    static_assert(sizeof entry.name == findRecordSize - findNameOffset);
    const auto* name = reinterpret_cast<const std::uint8_t*>(entry.name);
    std::copy(name, name + sizeof entry.name, record.begin() + findNameOffset);
    return call.process.core().write(address, record.data(), findRecordSize);
}

}  // namespace

// Arguments 1, 2, 4 and 5 reach the platform call; argument 3 is not read, and path text that
// can't be read from guest memory gives an invalid handle.
void createFile(ImportCall& call) {
    auto path = call.process.wideText(call.argument(0));
    platform::Handle handle = path ? platform::createFile(path->c_str(), call.argument(1), call.argument(2),
                                                          call.argument(4), call.argument(5))
                                   : platform::invalidHandle;
    call.result = wordOf(handle);
}

void readFile(ImportCall& call) {
    platform::Handle file = handleOf(call.argument(0));
    std::uint32_t buffer = call.argument(1), length = call.argument(2), done = 0;
    // Through a bounded buffer of the host's, whatever length the program asks for.
    std::vector<std::uint8_t> chunk(std::min(length, chunkSize));
    bool ok = true;
    // Each round reads up to 64 KiB and copies it to the guest: 150 KiB goes as 64, 64 and 22 KiB.
    // A short read ends the loop as end of file, and the bytes moved so far are reported even when
    // a round fails.
    while (ok && done < length) {
        std::uint32_t part = std::min(length - done, chunkSize), read = 0;
        ok = platform::readFile(file, chunk.data(), part, &read) &&
             call.process.core().write(buffer + done, chunk.data(), read);
        if (ok) done += read;
        if (read < part) break;
    }
    call.result = ok;
    store(call, call.argument(3), done);
}

void writeFile(ImportCall& call) {
    platform::Handle file = handleOf(call.argument(0));
    std::uint32_t buffer = call.argument(1), length = call.argument(2), done = 0;
    std::vector<std::uint8_t> chunk(std::min(length, chunkSize));
    bool ok = true;
    // Writes mirror reads: guest memory that can't be read fails the call, and a short write stops
    // the loop with the written count reported.
    while (ok && done < length) {
        std::uint32_t part = std::min(length - done, chunkSize), written = 0;
        ok = call.process.core().read(buffer + done, chunk.data(), part) &&
             platform::writeFile(file, chunk.data(), part, &written);
        if (ok) done += written;
        if (written < part) break;
    }
    call.result = ok;
    store(call, call.argument(3), done);
}

void flushFileBuffers(ImportCall& call) { call.result = platform::flushFile(handleOf(call.argument(0))); }

void setFilePointer(ImportCall& call) {
    // The boot loader's files are under 4 GiB: the high half of the distance is 0.
    call.result = platform::setFilePointer(handleOf(call.argument(0)), static_cast<std::int32_t>(call.argument(1)),
                                           call.argument(3));
    // The high-half pointer, when given, receives 0, matching the 32-bit position returned.
    store(call, call.argument(2), 0);
}

void getFileSize(ImportCall& call) {
    call.result = platform::getFileSize(handleOf(call.argument(0)));
    // The high word of the size, when asked for, is 0.
    store(call, call.argument(1), 0);
}

void closeHandle(ImportCall& call) { call.result = platform::closeHandle(handleOf(call.argument(0))); }

void deleteFile(ImportCall& call) {
    auto path = call.process.wideText(call.argument(0));
    call.result = path && platform::deleteFile(path->c_str());
}

void findFirstFile(ImportCall& call) {
    auto pattern = call.process.wideText(call.argument(0));
    platform::FindData entry{};
    platform::Handle search = pattern ? platform::findFirstFile(pattern->c_str(), &entry) : platform::invalidHandle;
    // The record is written only for a successful search; a failed guest write doesn't change the
    // returned handle.
    if (search != platform::invalidHandle) storeEntry(call, call.argument(1), entry);
    call.result = wordOf(search);
}

void findNextFile(ImportCall& call) {
    platform::FindData entry{};
    // A record that can't be written makes the call fail even though the search has already moved
    // to the next entry.
    call.result =
        platform::findNextFile(handleOf(call.argument(0)), &entry) && storeEntry(call, call.argument(1), entry);
}

void findClose(ImportCall& call) { call.result = platform::findClose(handleOf(call.argument(0))); }

}  // namespace sandbox::wince::handlers
