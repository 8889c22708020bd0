// The file an attempt holds open on the file manager. Whichever step fails, the file
// it opened is closed before the failure is reported.
#pragma once

#include <cstdint>

#include "file/FileManager.h"

class HeldFile {
public:
    explicit HeldFile(FileManager& files) : files(files) {}
    ~HeldFile() { close(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    /// Opens `name` for reading; false when it cannot be opened.
    [[nodiscard]] bool open(const char16_t* name) {
        held = files.open(name, readFlags);
        return held;
    }
    /// Closes the file when one is open.
    void close() {
        if (held) (void)files.close();
        held = false;
    }

private:
    static constexpr std::uint32_t readFlags = 3;

    FileManager& files;
    bool held = false;
};
