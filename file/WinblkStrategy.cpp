// Sector reads of the open partition, and the rest of the device switch entry.
#include <cstring>

#include "file/DebugPrint.h"
#include "file/IoResult.h"
#include "file/Winblk.h"
#include "platform/errors.h"
#include "platform/files.h"

const DeviceSwitch winblkSwitch{"winblk", winblkStrategy, winblkOpen, winblkClose, winblkIoctl};

// The handle is closed only when one was obtained, so a device whose open failed closes nothing.
WinblkDevice::~WinblkDevice() {
    if (handle != platform::invalidHandle) platform::closeHandle(handle);
}

// Reads `count` whole sectors starting at disk-absolute sector `first`, so `buffer` must hold
// count * sectorBytes bytes. A failed call and a nonzero driver status are reported as separate
// failures.
IoResult rawread(WinblkDevice& device, std::uint32_t first, std::uint32_t count, void* buffer) {
    debugPrint(u"rawread(0x%x, %d)", first, count);
    platform::DiskRequest request{first, count, 1, 0, nullptr, {buffer, count * WinblkDevice::sectorBytes}};
    if (!platform::deviceIoControl(device.handle, platform::diskRead, &request, sizeof request, nullptr, 0, nullptr)) {
        std::uint32_t error = platform::getLastError();
        debugPrint(u"DeviceIoControl() failed.error=%d\n", error);
        return explainedFailure(io::ioError, u"can't read sector 0x%x of the disk: error %d%s.\n", first, error,
                                platform::errorNote(error));
    }
    debugPrint(u"=%d\n", request.status);
    // The call itself can succeed while the request's status still reports a failed read.
    if (request.status != 0) {
        debugPrint(u"DeviceIoControl(READ): status=%d\n", request.status);
        return explainedFailure(io::ioError, u"can't read sector 0x%x of the disk: status %d.\n", first,
                                request.status);
    }
    return io::ok;
}

IoResult winblkStrategy(WinblkDevice* device, std::int32_t direction, std::uint32_t block, std::uint32_t size,
                        void* buffer, std::uint32_t* done) {
    if (device == nullptr) return io::noSuchDevice;
    if (direction != deviceRead) return io::readOnly;
    // With 512-byte sectors, a size of 1000 gives whole 1 and tail 488, so the request spans two
    // sectors: end is block + 2.
    std::uint32_t whole = size / WinblkDevice::sectorBytes;
    std::uint32_t tail = size - whole * WinblkDevice::sectorBytes;
    // Summed in 64 bits so that a block near the 32-bit limit cannot wrap around and pass the
    // bound check.
    std::uint64_t end = std::uint64_t{block} + whole + (tail != 0 ? 1 : 0);
    // `end` is exclusive, so a request that ends exactly at sectorCount is allowed.
    if (end > device->sectorCount) {
        return noteFailure(io::invalid, u"winblk.strategy: sectors 0x%x-0x%x beyond the partition of 0x%x sectors\n",
                           block, static_cast<std::uint32_t>(end - 1), device->sectorCount);
    }
    // Only after the bound check does the partition-relative block become a disk sector.
    block += device->startSector;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    if (whole > 0) {
        IoResult result = rawread(*device, block, whole, bytes);
        if (result != io::ok) return result;
    }
    if (tail != 0) {
        // The partial last sector goes through the sector buffer so that the caller's
        // buffer is never written past `size`.
        IoResult result = rawread(*device, block + whole, 1, device->sectorBuffer);
        if (result != io::ok) return result;
        std::memcpy(bytes + std::size_t{whole} * WinblkDevice::sectorBytes, device->sectorBuffer, tail);
    }
    // `done` is set only after every read has succeeded, and then always to the full size.
    if (done != nullptr) *done = size;
    return io::ok;
}

IoResult winblkClose(OpenFile& file) {
    // Releasing the device state runs its destructor, which closes the disk handle.
    file.deviceData.reset();
    return io::ok;
}

// Every control request fails.
IoResult winblkIoctl(OpenFile&, std::uint32_t, void*) { return io::ioError; }
