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
    console::format(path_, pathUnits, u"\\%s\\%s", static_cast<const char16_t*>(card), name);
    handle_ = platform::createFile(path_, platform::genericWrite, 0, platform::createAlways, platform::attributeNormal);
    if (!isOpen()) return false;
    char16_t line[pathUnits + 16];
    console::format(line, std::size(line), u"log file is %s\n", static_cast<const char16_t*>(path_));
    page.print(line, true);
    return true;
}

bool LogFile::write(const char16_t* text, ConsolePageLink& page) {
    bool written = true;
    for (const char16_t* c = text; *c != 0 && written; ++c) {
        char byte = static_cast<char>(*c & 0x7F);
        std::uint32_t count = 0;
        written = platform::writeFile(handle_, &byte, 1, &count) && count == 1;
    }
    written = platform::flushFile(handle_) && written;
    if (written) return true;
    char16_t line[pathUnits + 24];
    console::format(line, std::size(line), u"can't write log file %s\n", static_cast<const char16_t*>(path_));
    page.print(line, true);
    return false;
}
