// The Console page's log file on the first storage card.
#pragma once

#include "boot/StorageDirectory.h"
#include "boot/WindowLinks.h"
#include "platform/types.h"

class LogFile {
public:
    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    [[nodiscard]] bool isOpen() const { return handle_ != platform::invalidHandle; }

    /// Creates "\<card>\<name>", replacing an earlier file, and tells `page` (window
    /// only) where it is or that there is no card. False when it cannot be created;
    /// the window then says so by unticking its box, a front end without one names
    /// `path()`.
    [[nodiscard]] bool open(const char16_t* name, ConsolePageLink& page);

    /// The file's path once `open` has been tried on a card.
    [[nodiscard]] const char16_t* path() const { return path_; }

    /// Writes each character as one byte of its low 7 bits, then flushes, so that the
    /// log survives whatever the boot does next. False when the card did not take it
    /// all (full, or gone); `page` (window only) is told, so that the text can go to
    /// the window instead of nowhere. A file that took nothing at all is removed,
    /// and the line says so.
    [[nodiscard]] bool write(const char16_t* text, ConsolePageLink& page);

private:
    /// "\<card>\<name>": both names and their backslashes.
    static constexpr std::size_t pathUnits = 2 * storageNameUnits + 2;

    platform::Handle handle_ = platform::invalidHandle;
    bool tookAny_ = false;  // a byte has reached the file
    char16_t path_[pathUnits] = {};
};
