// Files role over coredll.dll.
#include <cstring>

#include "host/wince/CeRecords.h"
#include "platform/files.h"

namespace platform {
namespace {

// Handles pass between the two types unchanged, only reinterpreted.
wince::Handle native(Handle handle) { return reinterpret_cast<wince::Handle>(handle); }
Handle ours(wince::Handle handle) { return reinterpret_cast<Handle>(handle); }

// The error MoveFileW leaves when the target exists; only this code lets replaceFile fall back to
// DeleteAndRenameFile.
constexpr wince::Word errorAlreadyExists = 183;

void copyEntry(const wince::FindRecord& record, FindData* entry) {
    entry->attributes = record.attributes;
    // Both name buffers have the same size, checked at compile time, so the whole buffer is
    // copied; index 259 is then set to a terminator so the name ends within the buffer even if the
    // record's name filled it.
    static_assert(sizeof entry->name == sizeof record.name);
    std::memcpy(entry->name, record.name, sizeof entry->name);
    entry->name[259] = u'\0';
}

}  // namespace

Handle createFile(const char16_t* path, std::uint32_t access, std::uint32_t shareMode, std::uint32_t disposition,
                  std::uint32_t attributes) {
    // No security attributes or template file are passed; a failed open comes back as the handle
    // CreateFileW returned, for the caller to compare with invalidHandle.
    return ours(CreateFileW(path, access, shareMode, nullptr, disposition, attributes, nullptr));
}

bool readFile(Handle handle, void* buffer, std::uint32_t length, std::uint32_t* transferred) {
    return ReadFile(native(handle), buffer, length, transferred, nullptr) != 0;
}

bool writeFile(Handle handle, const void* buffer, std::uint32_t length, std::uint32_t* transferred) {
    return WriteFile(native(handle), buffer, length, transferred, nullptr) != 0;
}

bool flushFile(Handle handle) { return FlushFileBuffers(native(handle)) != 0; }

// The distance is only 32 bits wide, so one move reaches at most about 2 GiB either way; the
// result is the new position or SetFilePointer's failure value.
std::uint32_t setFilePointer(Handle handle, std::int32_t distance, std::uint32_t method) {
    return SetFilePointer(native(handle), distance, nullptr, method);
}

std::uint32_t getFileSize(Handle handle) { return GetFileSize(native(handle), nullptr); }

bool closeHandle(Handle handle) { return CloseHandle(native(handle)) != 0; }

std::uint32_t getLastError() { return GetLastError(); }

bool deleteFile(const char16_t* path) { return DeleteFileW(path) != 0; }

bool replaceFile(const char16_t* target, const char16_t* source) {
    // Windows CE's MoveFile refuses an existing target; DeleteAndRenameFile replaces
    // one in a single step but needs it to exist.
    if (MoveFileW(source, target) != 0) return true;
    // Any other MoveFileW error, such as a missing source, fails without trying the replacement.
    return GetLastError() == errorAlreadyExists && DeleteAndRenameFile(target, source) != 0;
}

Handle findFirstFile(const char16_t* pattern, FindData* entry) {
    wince::FindRecord record{};
    wince::Handle search = FindFirstFileW(pattern, &record);
    // The entry is filled only when a search handle came back; on failure it is left untouched.
    if (ours(search) != invalidHandle) copyEntry(record, entry);
    return ours(search);
}

bool findNextFile(Handle search, FindData* entry) {
    wince::FindRecord record{};
    if (FindNextFileW(native(search), &record) == 0) return false;
    copyEntry(record, entry);
    return true;
}

bool findClose(Handle search) { return FindClose(native(search)) != 0; }

}  // namespace platform
