// The boot controller of a simulated handheld whose gzip reader keeps what a test or
// a benchmark asks, and which hands the reader out for its figures.
#pragma once

#include "boot/ArmBootController.h"
#include "file/GzipFileManager.h"

class ReaderController : public ArmBootController {
public:
    /// `reader` receives the controller's gzip reader once it is made.
    ReaderController(GzipFileManager::Keeping keeping, GzipFileManager*& reader) : keeping(keeping), reader(reader) {}

    [[nodiscard]] bool create() override {
        if (!ArmBootController::create()) return false;
        reader = static_cast<GzipFileManager*>(fileManager.get());
        reader->setKeeping(keeping);
        return true;
    }

private:
    GzipFileManager::Keeping keeping;
    GzipFileManager*& reader;
};
