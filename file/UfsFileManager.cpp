#include "file/UfsFileManager.h"

#include "console/Console.h"
#include "file/IoResult.h"
#include "file/UfsFile.h"
#include "platform/files.h"

namespace {

/// The reason for a failure that brings none of its own.
const char16_t* reasonOf(io::Code code) {
    switch (code) {
        case io::noSuchFile: return u"ufs: no such file or directory\n";
        case io::notDirectory: return u"ufs: a component of the path is not a directory\n";
        case io::ioError: return u"ufs: read error\n";
        case io::outOfMemory: return u"ufs: out of memory\n";
        case io::noSuchDevice: return u"ufs: no disk is open\n";
        case io::fileTooBig: return u"ufs: file too big\n";
        default: return u"ufs: invalid file system\n";
    }
}

}  // namespace

UfsFileManager::UfsFileManager(Console** console) : FileManager(console) {
    debugLevel = 1;
    (*console)->print(u"FileManager: UFS\n");
}

void UfsFileManager::printReason(const IoResult& result) {
    const char16_t* reason = result.reason();
    (*console)->print(u"%s", reason[0] != 0 ? reason : reasonOf(result.code()));
}

bool UfsFileManager::setRoot(const char16_t* root) {
    char text[nameCapacity];
    if (!toNarrow(text, root, nameCapacity)) return false;
    IoResult result = openFile.deviceSwitch->open(openFile, "DSK", unitOf(text), 0);
    if (result != io::ok) printReason(result);
    return result == io::ok;
}

bool UfsFileManager::open(const char16_t* name, std::uint32_t) {
    failure = false;
    if (!toNarrow(fileName, name, nameCapacity)) return false;
    IoResult result = ufsOpen(openFile, fileName);
    (*console)->print(u"open file \"%s\" ", name);
    if (result != io::ok) {
        (*console)->print(u"failed.\n");
        printReason(result);
        return false;
    }
    (*console)->print(u"(%d byte).\n", size());
    return true;
}

std::uint32_t UfsFileManager::size() {
    UfsStat status{};
    return ufsStat(openFile, &status) == io::ok ? status.size : platform::invalidFileSize;
}

std::int32_t UfsFileManager::close() {
    ufsClose(openFile);  // never fails
    return 0;
}

// Offsets other than -1 are positions from the start: read as unsigned, they reach the
// whole 32-bit range of a file. A seek from the start to a 32-bit position cannot fail
// on an open file, and without one there is nothing to move, so its result is not needed.
std::int32_t UfsFileManager::read(void* buffer, std::uint32_t length, std::int32_t offset) {
    if (!openFile.fileSystemData) return 0;
    if (offset != -1) (void)ufsSeek(openFile, static_cast<std::uint32_t>(offset), SeekOrigin::start);
    std::uint32_t remaining = length;
    IoResult result = ufsRead(openFile, buffer, length, &remaining);
    if (result != io::ok) {
        (*console)->print(u"can't read \"%S\" at %u.\n", static_cast<const char*>(fileName),
                          openFile.fileSystemData->seekPosition);
        printReason(result);
        failure = true;
    }
    return static_cast<std::int32_t>(length - remaining);
}

std::int32_t UfsFileManager::write(const void* buffer, std::uint32_t length, std::int32_t offset) {
    if (offset != -1) (void)ufsSeek(openFile, static_cast<std::uint32_t>(offset), SeekOrigin::start);
    std::uint32_t remaining = length;
    // The reader refuses every write; nothing was written, whatever it answers.
    (void)ufsWrite(openFile, buffer, length, &remaining);
    return 0;
}

bool UfsFileManager::seek(std::uint32_t offset) {
    (void)ufsSeek(openFile, offset, SeekOrigin::start);
    return true;
}
