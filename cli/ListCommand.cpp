/*
 * Lists a folder on a card through the loader's file sources, for tembrel ls. listFolder sends
 * whatever the sources print into a KeptPage, then lists either a storage-card folder or a UFS
 * directory. It measures each plain file by opening it as a boot would, adding the decompressed
 * size and any damage of gzip files. A failed listing shows the kept lines. A successful one still
 * exits 1 when a file is damaged or a folder was listed only in part.
 */
#include "cli/ListCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "boot/BootController.h"
#include "boot/BootMenu.h"
#include "cli/HexText.h"
#include "cli/KeptPage.h"
#include "cli/StorageListing.h"
#include "cli/Terminal.h"
#include "cli/UfsListing.h"
#include "console/Console.h"
#include "file/FileSource.h"
#include "file/GzipFileManager.h"
#include "file/UfsFileManager.h"
#include "host/CodePage.h"

namespace {

/// The size as stored, and for a gzip file the decompressed size, each read through
/// the source as a boot reads the file. False when the file cannot be opened.
bool measure(Console** console, std::uint32_t kind, const std::u16string& directory, ListedEntry& entry) {
    std::u16string name = host::fromUtf8(entry.name);
    std::unique_ptr<FileManager> source = createFileSource(console, kind);
    unsigned char magic[2] = {};
    // The measure fails when the source cannot be made, rooted or opened. The caller then marks or
    // skips the entry.
    if (!source || !source->setRoot(directory.c_str()) || !source->open(name.c_str(), 3)) return false;
    entry.size = source->size();
    // A file that starts with the two gzip magic bytes is opened again through GzipFileManager to
    // learn its decompressed size.
    bool gzip = source->read(magic, 2, 0) == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
    source->close();
    if (!gzip) return true;
    GzipFileManager content(console, kind);
    if (!content.setRoot(directory.c_str()) || !content.open(name.c_str(), 3)) return false;
    std::uint32_t size = content.realSize();
    // A realSize of 0xFFFFFFFF leaves contentSize unset.
    if (size != 0xFFFFFFFF) entry.contentSize = size;
    const GzipDamage& damage = content.damage();
    // Damage is recorded as its text plus the file offset in hex.
    if (damage.found()) entry.damage = host::toUtf8(damage.text()) + " at file offset " + hexNumber(damage.offset);
    content.close();
    return true;
}

/// The folder under a card root: "\Storage Card\" and "d" give "\Storage Card\d".
std::u16string storageFolder(const std::string& root, const std::string& path) {
    std::string folder = root + "\\" + path;
    std::string joined;
    // Turns '/' into '\' and drops any backslash that follows another one; trailing backslashes
    // are then cut. "\Storage Card\" with an empty path gives "\Storage Card".
    for (char c : folder) {
        if (c == '/') c = '\\';
        if (c != '\\' || joined.empty() || joined.back() != '\\') joined += c;
    }
    while (!joined.empty() && joined.back() == '\\') joined.pop_back();
    return host::fromUtf8(joined);
}

bool listEntries(Console** console, const std::string& root, const std::string& path,
                 std::vector<ListedEntry>& entries, std::string& error) {
    std::uint32_t kind = BootController::fileSourceKindOf(host::fromUtf8(root));
    if (kind == BootController::localFiles) {
        std::u16string folder = storageFolder(root, path);
        if (!listStorageFolder(folder, entries, error)) return false;
        for (ListedEntry& e : entries) {
            // Each local file is measured in its folder. A file that cannot be opened is listed
            // with type '?'.
            if (e.type == 'f' && !measure(console, kind, folder + u"\\", e)) e.type = '?';
        }
        return true;
    }
    // An empty path lists the disk's root. This also keeps `directory` non-empty for the back()
    // call below.
    std::string directory = path.empty() ? "/" : path;
    if (!listUfsDirectory(UfsFileManager::unitOf(root.c_str()), directory, entries, error)) return false;
    std::u16string prefix = host::fromUtf8(root);
    for (ListedEntry& e : entries) {
        // Names on a UFS card are paths from its root; the root names only the disk.
        ListedEntry measured = e;
        measured.name = directory + (directory.back() == '/' ? "" : "/") + e.name;
        // Only the content size and the damage come from the measure; the size from the directory
        // listing stays. A file that fails to open keeps its entry unchanged.
        if (e.type != 'f' || !measure(console, kind, prefix, measured)) continue;
        e.contentSize = measured.contentSize;
        e.damage = measured.damage;
    }
    return true;
}

}  // namespace

int listFolder(const std::string& root, const std::string& path, bool json) {
    // A server root is refused with exit code 2 before any source is opened.
    if (BootController::fileSourceKindOf(host::fromUtf8(root)) == BootController::httpFiles) {
        std::fprintf(stderr, "tembrel: ls: a server's folders cannot be listed, only its files read\n");
        return 2;
    }
    KeptPage page;
    // Whatever the sources print during the listing goes to the kept page. The link is cleared
    // before anything is printed and before the page goes out of scope.
    BootMenu::instance()->consoleTab = &page;
    Console* console = Console::instance();
    std::vector<ListedEntry> entries;
    std::string error;
    bool listed = listEntries(&console, root, path, entries, error);
    BootMenu::instance()->consoleTab = nullptr;
    if (!listed) {
        // The kept lines appear ahead of the error only when the listing fails.
        std::fprintf(stderr, "%stembrel: ls: %s: %s\n", asDiagnostic(page.kept).c_str(),
                     path.empty() ? root.c_str() : path.c_str(), error.c_str());
        return 1;
    }
    // A damaged file is listed, and the listing says the card holds one; so is a
    // folder that a damaged entry listed only in part.
    bool damaged = std::any_of(entries.begin(), entries.end(), [](const ListedEntry& e) { return !e.damage.empty(); });
    printListing(std::move(entries), json);
    // An error left after a successful listing means a folder was listed only in part. It is
    // reported after the listing and gives exit 1.
    if (!error.empty()) {
        std::fprintf(stderr, "tembrel: ls: %s: %s\n", path.empty() ? root.c_str() : path.c_str(), error.c_str());
        damaged = true;
    }
    return damaged ? 1 : 0;
}

namespace {

class List final : public Command {
public:
    List()
        : Command("ls", "list a folder through the boot loader's own file sources",
                  "Examples (in the build tree's demo folder):\n"
                  "  tembrel ls --storage storage '\\Storage Card\\'\n"
                  "  tembrel ls --disk 2=card.img 2:/ /boot\n") {}

    void addOptions(CLI::App& command, frontend::MachineChoice& machine) override {
        command.add_option("ROOT", root, "a kernel directory: \\Storage Card\\ or 2:/")->required();
        command.add_option("PATH", path, "a folder under ROOT (default: ROOT itself)");
        addMachineOptions(command, machine, {frontend::OptionCommands::all, frontend::OptionCommands::machine});
        addJsonFlag(command, json);
    }
    int run() override { return listFolder(root, path, json); }

private:
    std::string root;
    std::string path;
    bool json = false;
};

}  // namespace

std::unique_ptr<Command> listCommand() { return std::make_unique<List>(); }
