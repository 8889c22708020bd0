/*
 * Picks the file source for a fileSource code, allocating without exceptions so that a failed
 * allocation yields null; local and http are matched, every other code gives UFS.
 */
#include "file/FileSource.h"

#include <new>

#include "console/Console.h"
#include "file/FatFileManager.h"
#include "file/HttpFileManager.h"
#include "file/UfsFileManager.h"

std::unique_ptr<FileManager> createFileSource(Console** console, std::uint32_t kind) {
    if (kind == fileSource::local) {
        return std::unique_ptr<FileManager>(new (std::nothrow) FatFileManager(console));
    }
    if (kind == fileSource::http) {
        return std::unique_ptr<FileManager>(new (std::nothrow) HttpFileManager(console));
    }
    return std::unique_ptr<FileManager>(new (std::nothrow) UfsFileManager(console));
}
