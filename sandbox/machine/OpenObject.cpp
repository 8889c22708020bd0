/*
 * Gives every handle object its default: each operation fails and sets the current machine's last
 * error. File operations give invalid handle and I/O control gives not supported, so a subclass
 * overrides only the operations it supports.
 */
#include "sandbox/machine/OpenObject.h"

#include "platform/files.h"
#include "sandbox/machine/Machine.h"

namespace sandbox {

bool OpenObject::read(void*, std::uint32_t, std::uint32_t& transferred) {
    // The count is cleared so that a caller never reads a stale value after a failure.
    transferred = 0;
    machine().lastError = platform::errorInvalidHandle;
    return false;
}

bool OpenObject::write(const void*, std::uint32_t, std::uint32_t& transferred) {
    transferred = 0;
    machine().lastError = platform::errorInvalidHandle;
    return false;
}

std::uint32_t OpenObject::seek(std::int32_t, std::uint32_t) {
    machine().lastError = platform::errorInvalidHandle;
    return platform::invalidFileSize;
}

std::uint32_t OpenObject::size() {
    machine().lastError = platform::errorInvalidHandle;
    return platform::invalidFileSize;
}

bool OpenObject::ioControl(std::uint32_t, void*, std::uint32_t, void*, std::uint32_t, std::uint32_t& returned) {
    // The returned count is cleared for the same reason as in read.
    returned = 0;
    machine().lastError = platform::errorNotSupported;
    return false;
}

}  // namespace sandbox
