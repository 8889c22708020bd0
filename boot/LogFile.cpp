/*
 * Keeps the console log in a file on the first storage card and reports to the console page when
 * it cannot be opened or written.
 */
#include "boot/LogFile.h"

#include "console/format.h"
#include "platform/files.h"

LogFile::~LogFile() {
    if (isOpen()) platform::closeHandle(handle_);
}

bool LogFile::open(const char16_t* name, ConsolePageLink& page) {
    char16_t card[storageNameUnits];
    if (!findStorageDirectory(card)) {
        page.print(u"couldn't find temporary directory.\n", true);
        return false;
    }
    // The path is the card's directory name and the given name, each behind a backslash, formatted
    // into path_ within pathUnits units.
    console::format(path_, pathUnits, u"\\%s\\%s", static_cast<const char16_t*>(card), name);
    // createAlways replaces any earlier log of the same name.
    handle_ = platform::createFile(path_, platform::genericWrite, 0, platform::createAlways, platform::attributeNormal);
    if (!isOpen()) return false;
    tookAny_ = false;
    char16_t line[pathUnits + 16];
    console::format(line, std::size(line), u"log file is %s\n", static_cast<const char16_t*>(path_));
    page.print(line, true);
    return true;
}

bool LogFile::write(const char16_t* text, ConsolePageLink& page) {
    bool written = true;
    // The loop stops at the first byte that fails, so the rest of the text is dropped.
    for (const char16_t* c = text; *c != 0 && written; ++c) {
        char byte = static_cast<char>(*c & 0x7F);
        std::uint32_t count = 0;
        written = platform::writeFile(handle_, &byte, 1, &count) && count == 1;
        tookAny_ = tookAny_ || written;
    }
    // The flush runs even after a failed write, and a failed flush alone also makes the write
    // fail.
    written = platform::flushFile(handle_) && written;
    if (written) return true;
    // An empty log on a full card only looks like a boot that printed nothing.
    bool removed = false;
    // A file that already took a byte stays open, so later writes are still tried on it.
    if (!tookAny_) {
        platform::closeHandle(handle_);
        handle_ = platform::invalidHandle;
        removed = platform::deleteFile(path_);
    }
    char16_t line[pathUnits + 48];
    console::format(line, std::size(line), u"can't write log file %s%s\n", static_cast<const char16_t*>(path_),
                    removed ? u"; the empty file was removed" : u"");
    page.print(line, true);
    return false;
}
