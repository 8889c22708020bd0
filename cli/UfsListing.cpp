#include "cli/UfsListing.h"

#include "file/FailureNote.h"
#include "file/IoResult.h"
#include "file/UfsBlocks.h"
#include "file/UfsLayout.h"
#include "host/CodePage.h"

namespace {

constexpr std::uint16_t typeRegular = 0x8000;

/// The reader's own note for a failure, or the code's plain meaning.
std::string reasonOf(std::int32_t result) {
    const char16_t* note = failureNote();
    if (note[0] != 0) {
        std::string text = host::toUtf8(note);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    switch (result) {
        case io::noSuchFile: return "no such file or directory";
        case io::notDirectory: return "not a directory";
        case io::ioError: return "read error";
        case io::noSuchDevice: return "no such disk";
        default: return "invalid file system";
    }
}

/// The whole content of the current inode, read from its start.
std::int32_t readContent(OpenFile& file, std::uint32_t size, std::string& content) {
    content.assign(size, '\0');
    if (ufsSeek(file, 0, 0) != 0) return io::invalid;
    std::uint32_t remaining = size;
    std::int32_t result = ufsRead(file, content.data(), size, &remaining);
    return result == io::ok && remaining == 0 ? io::ok : (result != io::ok ? result : io::ioError);
}

/// The (inode, name) pairs of a directory's content; false on a damaged entry.
bool parseEntries(const std::string& content, bool newFormat, std::vector<std::pair<std::uint32_t, std::string>>& out) {
    auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
    std::size_t offset = 0;
    while (offset + ufs::entryHeaderBytes <= content.size()) {
        const std::uint8_t* entry = bytes + offset;
        std::uint32_t record = ufs::entryRecordLength(entry);
        std::uint32_t name = ufs::entryNameLength(entry, newFormat);
        if (record < ufs::entryHeaderBytes || record > content.size() - offset ||
            name > record - ufs::entryHeaderBytes) {
            return false;
        }
        std::string text(reinterpret_cast<const char*>(entry + ufs::entryHeaderBytes), name);
        if (ufs::entryInode(entry) != 0 && text != "." && text != "..") out.emplace_back(ufs::entryInode(entry), text);
        offset += record;
    }
    return true;
}

/// Describes inode `number`, which becomes the current one.
std::int32_t describe(OpenFile& file, std::uint32_t number, ListedEntry& entry) {
    std::int32_t result = readInode(file, number);
    if (result != io::ok) return result;
    const UfsFile& state = *file.fileSystemData;
    std::uint16_t type = ufs::inodeMode(state.inode) & ufs::typeMask;
    entry.size = static_cast<std::uint32_t>(ufs::inodeSize(state.inode));
    entry.type = type == ufs::typeDirectory ? 'd' : type == ufs::typeSymlink ? 'l' : type == typeRegular ? 'f' : '?';
    if (entry.type != 'l') return io::ok;
    // Short links are kept in the inode itself, as the reader expects.
    if (static_cast<std::int64_t>(entry.size) < state.superblock.maxSymlinkLength) {
        entry.target.assign(reinterpret_cast<const char*>(ufs::inodeLinkText(state.inode)), entry.size);
        return io::ok;
    }
    return readContent(file, entry.size, entry.target);
}

std::int32_t list(OpenFile& file, const std::string& path, std::vector<ListedEntry>& entries) {
    std::int32_t result = ufsOpen(file, path.c_str());
    if (result != io::ok) return result;
    const UfsFile& state = *file.fileSystemData;
    if ((ufs::inodeMode(state.inode) & ufs::typeMask) != ufs::typeDirectory) return io::notDirectory;
    std::string content;
    result = readContent(file, static_cast<std::uint32_t>(ufs::inodeSize(state.inode)), content);
    if (result != io::ok) return result;
    std::vector<std::pair<std::uint32_t, std::string>> names;
    if (!parseEntries(content, state.superblock.maxSymlinkLength > 0, names)) {
        setFailureNote(u"ufs: corrupt directory entry\n");
        return io::invalid;
    }
    for (const auto& [number, name] : names) {
        ListedEntry entry;
        entry.name = name;
        result = describe(file, number, entry);
        if (result != io::ok) return result;
        entries.push_back(entry);
    }
    return io::ok;
}

}  // namespace

bool listUfsDirectory(std::int32_t unit, const std::string& path, std::vector<ListedEntry>& entries,
                      std::string& error) {
    OpenFile file;
    clearFailureNote();
    std::int32_t result = file.deviceSwitch->open(file, "DSK", unit, 0);
    if (result == io::ok) result = list(file, path, entries);
    if (result != io::ok) error = reasonOf(result);
    return result == io::ok;
}
