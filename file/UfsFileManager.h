// The UFS source: kernels and images on a UFS partition of a disk unit.
#pragma once

#include <cstdint>

#include "file/FileManager.h"
#include "file/IoResult.h"
#include "file/OpenFile.h"

/// Reads files from the UFS partition of the disk that the root names ("2:" for unit 2;
/// unit 1 otherwise). Names are paths from the file system's root directory.
class UfsFileManager : public FileManager {
public:
    explicit UfsFileManager(Console** console);

    /// The disk unit that `root`, narrow text, names: "2:" for unit 2; unit 1 otherwise.
    [[nodiscard]] static std::int32_t unitOf(const char* root) {
        return root[0] >= '1' && root[0] <= '9' && root[1] == ':' ? root[0] - '0' : 1;
    }

    /// Opens the disk unit of `root` and selects its partition. Prints why it fails.
    [[nodiscard]] bool setRoot(const char16_t* root) override;
    /// Opens the file at path `name`; prints "failed." and why when it cannot.
    [[nodiscard]] bool open(const char16_t* name, std::uint32_t flags) override;
    [[nodiscard]] std::uint32_t size() override;
    std::int32_t close() override;
    /// Reads from `offset` (-1: the position); fewer bytes only at the end or on an
    /// error, which prints why and fails the file.
    [[nodiscard]] std::int32_t read(void* buffer, std::uint32_t length, std::int32_t offset) override;
    /// Nothing can be written: returns 0.
    [[nodiscard]] std::int32_t write(const void* buffer, std::uint32_t length, std::int32_t offset) override;
    [[nodiscard]] bool seek(std::uint32_t offset) override;

private:
    /// Prints the reason the layers below gave for `result`, or else what its code means.
    void printReason(const IoResult& result);

    OpenFile openFile;
};
