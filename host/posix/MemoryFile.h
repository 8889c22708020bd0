// A file held in memory only: nothing of it is left on a disk, whatever ends this
// process. For data a program started from here reads once, as a file.
#pragma once

#include <filesystem>

namespace host {

class MemoryFile {
public:
    /// `name` only labels the file for a reader of /proc.
    explicit MemoryFile(const char* name);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    /// -1 when the file could not be made; `error()` is then the errno.
    int descriptor() const { return descriptor_; }
    int error() const { return error_; }
    /// A name this process opens the file by.
    std::filesystem::path path() const;

private:
    int descriptor_;
    int error_ = 0;
};

}  // namespace host
