// The files role over the storage root.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "host/CodePage.h"
#include "host/HostDirectory.h"
#include "host/HostFile.h"
#include "platform/files.h"
#include "sandbox/machine/Machine.h"
#include "sandbox/roles/StoragePath.h"

namespace sandbox {

namespace {

// Maps a host errno value to the platform error the program sees; directories, read-only file
// systems and permission refusals all become access denied, and any errno not listed becomes a
// write fault.
std::uint32_t errorCode(int error) {
    switch (error) {
        case ENOENT: return platform::errorFileNotFound;
        case ENOTDIR: return platform::errorPathNotFound;
        case EACCES: case EPERM: case EISDIR: case EROFS: return platform::errorAccessDenied;
        case ENOMEM: return platform::errorNotEnoughMemory;
        case ENOSPC: return platform::errorDiskFull;
        case ENAMETOOLONG: return platform::errorInvalidName;
        default: return platform::errorWriteFault;
    }
}

// The open-handle object for a host file: each operation works on the wrapped file and, when it
// fails, leaves the reason in the machine's lastError for getLastError.
class HostFileObject : public OpenObject {
public:
    explicit HostFileObject(host::File file) : file_(std::move(file)) {}

    // A negative count from the host is a failure and reports zero bytes; a read of zero bytes, as
    // at end of file, still succeeds.
    bool read(void* buffer, std::uint32_t length, std::uint32_t& transferred) override {
        std::int64_t n = file_.read(buffer, length);
        transferred = n < 0 ? 0 : static_cast<std::uint32_t>(n);
        if (n < 0) machine().lastError = platform::errorReadFault;
        return n >= 0;
    }

    bool write(const void* buffer, std::uint32_t length, std::uint32_t& transferred) override {
        // When a storage-space limit is set, a write is cut to the bytes left and the limit
        // shrinks by what was written; with no limit the whole length is tried.
        std::optional<std::uint64_t>& space = machine().faults.storageSpace;
        std::uint32_t allowed = space && *space < length ? static_cast<std::uint32_t>(*space) : length;
        std::int64_t n = file_.write(buffer, allowed);
        if (space && n > 0) *space -= static_cast<std::uint64_t>(n);
        // A write that filled exactly the space left but was cut short reports the bytes it did
        // write and disk full: with 100 bytes left and 300 asked, 100 are written, the limit drops
        // to 0 and the call fails.
        if (n == allowed && allowed < length) {
            transferred = static_cast<std::uint32_t>(n);
            machine().lastError = platform::errorDiskFull;
            return false;
        }
        transferred = n < 0 ? 0 : static_cast<std::uint32_t>(n);
        // Any other short or failed write takes its error from the host file and succeeds only
        // when every byte went out.
        if (n < static_cast<std::int64_t>(length)) machine().lastError = errorCode(file_.error());
        return n == static_cast<std::int64_t>(length);
    }

    std::uint32_t seek(std::int32_t distance, std::uint32_t method) override {
        int whence = method == platform::fromCurrent ? SEEK_CUR : method == platform::fromEnd ? SEEK_END : SEEK_SET;
        std::int64_t position = file_.seek(distance, whence);
        // A position at or past invalidFileSize can't be told from the failure value in 32 bits,
        // so it is refused like a host error.
        if (position < 0 || position >= platform::invalidFileSize) {
            machine().lastError = platform::errorAccessDenied;
            return platform::invalidFileSize;
        }
        return static_cast<std::uint32_t>(position);
    }

    std::uint32_t size() override {
        std::int64_t bytes = file_.size();
        if (bytes < 0 || bytes >= platform::invalidFileSize) return platform::invalidFileSize;
        return static_cast<std::uint32_t>(bytes);
    }

private:
    host::File file_;
};

/// An enumeration in progress: the remaining entries of one folder.
class SearchObject : public OpenObject {
public:
    std::vector<platform::FindData> entries;
    std::size_t next = 0;
};

/// Spends one call of the machine's file-call budget; false, with "not ready", once
/// the budget is spent.
bool fileCallAllowed() {
    std::optional<std::uint64_t>& left = machine().faults.fileCallsLeft;
    if (!left) return true;
    if (*left == 0) {
        machine().lastError = platform::errorNotReady;
        return false;
    }
    --*left;
    return true;
}

// Any name ending in a colon is taken as a device name; nothing else about it is checked.
bool isDeviceName(const std::u16string& name) { return !name.empty() && name.back() == u':'; }

// Opens a device through the machine's factory for that exact name; an unknown name is file not
// found, while a factory that returns nothing gives an invalid handle without a new error.
platform::Handle openDevice(const std::u16string& name) {
    Machine& m = machine();
    auto it = m.devices.find(name);
    if (it == m.devices.end()) {
        m.lastError = platform::errorFileNotFound;
        return platform::invalidHandle;
    }
    std::unique_ptr<OpenObject> device = it->second();
    return device ? m.addHandle(std::move(device)) : platform::invalidHandle;
}

// Builds the listing record for one host entry; at the root, a folder named in the machine's
// storageCards also carries the temporary attribute. The name is cut to 259 UTF-16 units so the
// terminator still fits in the 260-unit field.
platform::FindData findData(const host::DirectoryEntry& entry, bool atRoot) {
    platform::FindData data{};
    const std::vector<std::string>& cards = machine().storageCards;
    bool card = atRoot && entry.isDirectory && std::find(cards.begin(), cards.end(), entry.name) != cards.end();
    data.attributes = entry.isDirectory ? platform::attributeDirectory : platform::attributeNormal;
    if (card) data.attributes |= platform::attributeTemporary;
    std::u16string name = host::fromUtf8(entry.name);
    std::size_t length = std::min<std::size_t>(name.size(), 259);
    name.copy(data.name, length);
    data.name[length] = 0;
    return data;
}

}  // namespace

}  // namespace sandbox

namespace platform {

using sandbox::machine;

// After spending one file call, a path is tried as a device name, then as an in-memory file held
// under that exact name, then under the storage root. Create-always uses the host's create-always
// mode; otherwise write access opens an existing file for reading and writing and anything else
// opens it for reading; the two unnamed arguments are ignored.
Handle createFile(const char16_t* path, std::uint32_t access, std::uint32_t, std::uint32_t disposition,
                  std::uint32_t) {
    if (!sandbox::fileCallAllowed()) return invalidHandle;
    std::u16string name = path != nullptr ? path : u"";
    if (sandbox::isDeviceName(name)) return sandbox::openDevice(name);
    auto held = machine().memoryFiles.find(name);
    if (held != machine().memoryFiles.end()) {
        return machine().addHandle(std::make_unique<sandbox::MemoryFile>(held->second));
    }
    // A path the storage root can't map, including one with a dot component or with no root set,
    // is path not found.
    std::optional<std::filesystem::path> host = sandbox::hostPath(path);
    if (!host) {
        machine().lastError = errorPathNotFound;
        return invalidHandle;
    }
    host::File::Mode mode = host::File::Mode::readExisting;
    if (disposition == createAlways) {
        mode = host::File::Mode::createAlways;
    } else if ((access & genericWrite) != 0) {
        mode = host::File::Mode::readWriteExisting;
    }
    host::File file = host::File::open(*host, mode);
    if (!file.isOpen()) {
        machine().lastError = sandbox::errorCode(file.error());
        return invalidHandle;
    }
    return machine().addHandle(std::make_unique<sandbox::HostFileObject>(std::move(file)));
}

// The count is written even when the call fails, as zero or as the bytes moved before the failure;
// a spent budget or unknown handle fails without touching the object.
bool readFile(Handle handle, void* buffer, std::uint32_t length, std::uint32_t* transferred) {
    std::uint32_t count = 0;
    bool ok = sandbox::fileCallAllowed();
    sandbox::OpenObject* object = ok ? machine().object(handle) : nullptr;
    ok = object != nullptr && object->read(buffer, length, count);
    if (transferred != nullptr) *transferred = count;
    return ok;
}

bool writeFile(Handle handle, const void* buffer, std::uint32_t length, std::uint32_t* transferred) {
    std::uint32_t count = 0;
    bool ok = sandbox::fileCallAllowed();
    sandbox::OpenObject* object = ok ? machine().object(handle) : nullptr;
    ok = object != nullptr && object->write(buffer, length, count);
    if (transferred != nullptr) *transferred = count;
    return ok;
}

// Flushing does no I/O: it spends one file call and succeeds for any open handle.
bool flushFile(Handle handle) { return sandbox::fileCallAllowed() && machine().object(handle) != nullptr; }

std::uint32_t setFilePointer(Handle handle, std::int32_t distance, std::uint32_t method) {
    if (!sandbox::fileCallAllowed()) return invalidFileSize;
    sandbox::OpenObject* object = machine().object(handle);
    return object != nullptr ? object->seek(distance, method) : invalidFileSize;
}

std::uint32_t getFileSize(Handle handle) {
    if (!sandbox::fileCallAllowed()) return invalidFileSize;
    sandbox::OpenObject* object = machine().object(handle);
    return object != nullptr ? object->size() : invalidFileSize;
}

// Closes any kind of handle, files, devices and searches alike, by erasing the machine's entry for
// it; an unknown or already closed handle fails with invalid handle.
bool closeHandle(Handle handle) {
    if (!sandbox::fileCallAllowed()) return false;
    if (machine().handles.erase(handle) == 0) {
        machine().lastError = errorInvalidHandle;
        return false;
    }
    return true;
}

std::uint32_t getLastError() { return machine().lastError; }

bool deleteFile(const char16_t* path) {
    if (!sandbox::fileCallAllowed()) return false;
    std::optional<std::filesystem::path> host = sandbox::hostPath(path);
    // error starts as file not found so that an unmappable path reports that; a failed host
    // removal overwrites it with the host's reason.
    int error = ENOENT;
    if (!host || !host::removeFile(*host, error)) {
        machine().lastError = sandbox::errorCode(error);
        return false;
    }
    return true;
}

bool replaceFile(const char16_t* target, const char16_t* source) {
    if (!sandbox::fileCallAllowed()) return false;
    std::optional<std::filesystem::path> to = sandbox::hostPath(target);
    std::optional<std::filesystem::path> from = sandbox::hostPath(source);
    int error = ENOENT;
    if (!to || !from || !host::renameFile(*from, *to, error)) {
        machine().lastError = sandbox::errorCode(error);
        return false;
    }
    return true;
}

Handle findFirstFile(const char16_t* pattern, FindData* entry) {
    if (!sandbox::fileCallAllowed()) return invalidHandle;
    // Patterns name every entry of one folder: "<folder>\*.*" or "<folder>\*".
    std::u16string text = pattern != nullptr ? pattern : u"";
    // Both separators split folder from leaf, and a pattern with no separator lists the storage
    // root itself: for "\Storage Card\*" the folder is "\Storage Card" and the leaf "*".
    std::size_t cut = text.find_last_of(u"\\/");
    std::u16string leaf = cut == std::u16string::npos ? text : text.substr(cut + 1);
    std::u16string folder = cut == std::u16string::npos ? u"" : text.substr(0, cut);
    std::optional<std::filesystem::path> host = sandbox::hostPath(folder.c_str());
    if (!host || (leaf != u"*.*" && leaf != u"*")) {
        machine().lastError = errorPathNotFound;
        return invalidHandle;
    }
    auto search = std::make_unique<sandbox::SearchObject>();
    // The folder is at the root when it has no first component, so only a pattern such as "\*.*"
    // or "*" marks storage-card folders.
    bool atRoot = sandbox::rootEntry(folder.c_str()).empty();
    for (const host::DirectoryEntry& e : host::listDirectory(*host)) search->entries.push_back(sandbox::findData(e, atRoot));
    if (search->entries.empty()) {
        machine().lastError = errorFileNotFound;
        return invalidHandle;
    }
    *entry = search->entries[search->next++];
    return machine().addHandle(std::move(search));
}

bool findNextFile(Handle search, FindData* entry) {
    if (!sandbox::fileCallAllowed()) return false;
    // A handle that isn't a search, and a search with no entries left, both end as no more files.
    auto* state = dynamic_cast<sandbox::SearchObject*>(machine().object(search));
    if (state == nullptr || state->next >= state->entries.size()) {
        machine().lastError = errorNoMoreFiles;
        return false;
    }
    *entry = state->entries[state->next++];
    return true;
}

bool findClose(Handle search) { return closeHandle(search); }

}  // namespace platform
