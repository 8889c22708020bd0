// Library-lookup role over coredll.dll. Windows CE looks procedures up by wide name.
#include "host/wince/Coredll.h"
#include "platform/library.h"

namespace platform {

LibraryHandle loadLibrary(const char16_t* name) { return LoadLibraryW(name); }

void* findProcedure(LibraryHandle library, const char16_t* name) { return GetProcAddressW(library, name); }

void freeLibrary(LibraryHandle library) {
    if (library != nullptr) FreeLibrary(library);
}

}  // namespace platform
