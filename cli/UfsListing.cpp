#include "cli/UfsListing.h"

#include "file/IoResult.h"
#include "file/UfsBlocks.h"
#include "file/UfsLayout.h"
#include "host/CodePage.h"

namespace {

constexpr std::uint16_t typeRegular = 0x8000;

/// The reader's own reason for a failure, or the code's plain meaning.
std::string reasonOf(const IoResult& result) {
    if (result.reason()[0] != 0) {
        std::string text = host::toUtf8(result.reason());
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    switch (result.code()) {
        case io::noSuchFile: return "no such file or directory";
        case io::notDirectory: return "not a directory";
        case io::ioError: return "read error";
        case io::noSuchDevice: return "no such disk";
        default: return "invalid file system";
    }
}

using Names = std::vector<std::pair<std::uint32_t, std::string>>;

/// The (inode, name) pairs of the current inode, a directory, without "." and "..",
/// read by the walk that the boot loader's own lookups make. The walk goes on past a
/// damaged entry, losing the rest of its block: `damage` then says where.
IoResult readEntries(OpenFile& file, Names& out, std::string& damage) {
    IoResult result = walkDirectory(
        file,
        [](void* context, std::uint32_t number, const char* text, std::uint32_t length) {
            std::string name(text, length);
            if (name != "." && name != "..") static_cast<Names*>(context)->emplace_back(number, name);
            return false;
        },
        &out);
    if (result != io::noSuchFile) return result;
    if (result.reason()[0] != 0) damage = reasonOf(result);
    return io::ok;
}

/// Describes inode `number`, which becomes the current one.
IoResult describe(OpenFile& file, std::uint32_t number, ListedEntry& entry) {
    IoResult result = readInode(file, number);
    if (result != io::ok) return result;
    const UfsFile& state = *file.fileSystemData;
    std::uint16_t type = ufs::inodeMode(state.inode) & ufs::typeMask;
    entry.size = static_cast<std::uint32_t>(ufs::inodeSize(state.inode));
    entry.type = type == ufs::typeDirectory ? 'd' : type == ufs::typeSymlink ? 'l' : type == typeRegular ? 'f' : '?';
    if (entry.type != 'l') return io::ok;
    // No link is longer than a block, whatever its inode claims.
    if (entry.size > state.superblock.blockSize) return io::ioError;
    entry.target.assign(entry.size, '\0');
    return readLinkText(file, entry.size, entry.target.data());
}

IoResult list(OpenFile& file, const std::string& path, std::vector<ListedEntry>& entries, std::string& damage) {
    IoResult result = ufsOpen(file, path.c_str());
    if (result != io::ok) return result;
    const UfsFile& state = *file.fileSystemData;
    if ((ufs::inodeMode(state.inode) & ufs::typeMask) != ufs::typeDirectory) return io::notDirectory;
    Names names;
    result = readEntries(file, names, damage);
    if (result != io::ok) return result;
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
    IoResult result = file.deviceSwitch->open(file, "DSK", unit, 0);
    std::string damage;
    if (result == io::ok) result = list(file, path, entries, damage);
    error = result != io::ok ? reasonOf(result) : damage;
    return result == io::ok;
}
