// The source a GzipFileManager reads through.
#pragma once

#include <cstdint>
#include <memory>

#include "file/FileManager.h"
#include "file/FileSourceKind.h"

/// Creates the source of `kind` (a fileSource code): local files, HTTP, or UFS for any
/// other value. Null when it cannot be allocated.
[[nodiscard]] std::unique_ptr<FileManager> createFileSource(Console** console, std::uint32_t kind);
