// Opening a disk and selecting the partition that holds the file system.
#include <cstring>
#include <iterator>

#include "file/DebugPrint.h"
#include "file/IoResult.h"
#include "file/LittleEndian.h"
#include "file/Winblk.h"
#include "file/WinblkPartition.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace {

// The MBR's four 16-byte partition entries start at byte 446 of sector 0; all 64 bytes are copied.
constexpr std::uint32_t partitionTableOffset = 446;

/// Fixes the partition, keeping its end within 32-bit sector numbers.
void selectRange(WinblkDevice& device, SectorRange range) {
    device.startSector = range.start;
    // Caps the count so that start plus count stays within 0xFFFFFFFF: start 0x10 with count
    // 0xFFFFFFFF gives 0xFFFFFFEF.
    device.sectorCount = range.count <= 0xFFFFFFFF - range.start ? range.count : 0xFFFFFFFF - range.start;
}

// Converts only the ASCII letters a to z; every other character passes through unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void printDiskInfo(const platform::DiskInfo& info) {
    static constexpr struct {
        std::uint32_t bit;
        const char16_t* name;
    } flagNames[] = {
        {platform::diskFlagMbr, u"MBR "},
        {platform::diskFlagChsUncertain, u"CHS_UNCERTAIN "},
        {platform::diskFlagUnformatted, u"UNFORMATTED "},
        {platform::diskFlagPageable, u"PAGEABLE "},
    };
    debugPrint(u"DISK_INFO: CHS=%d:%d:%d  block size=%d  flag=", info.cylinders, info.heads, info.sectorsPerTrack,
               info.bytesPerSector);
    for (const auto& flag : flagNames) {
        if ((info.flags & flag.bit) != 0) debugPrint(u"%s", flag.name);
    }
    debugPrint(u"\n");
}

// Sectors must be exactly 512 bytes, because sectorBuffer, diskLabel and the sector arithmetic all
// assume that size. A missing MBR, uncertain geometry or an unformatted disk is refused as well.
bool geometryUsable(const platform::DiskInfo& info) {
    return (info.flags & platform::diskFlagMbr) != 0 &&
           (info.flags & (platform::diskFlagChsUncertain | platform::diskFlagUnformatted)) == 0 &&
           info.bytesPerSector == WinblkDevice::sectorBytes;
}

void printPartitionTable(const std::uint8_t* table) {
    for (std::int32_t i = 0; i < 4; ++i) {
        const std::uint8_t* e = table + i * 16;
        // Each entry is printed as its type (byte 4), its start and count (bytes 8 and 12), its
        // start and end CHS values and its flag (byte 0).
        debugPrint(u"%d: type=%d %d(%d) (%d:%d:%d - %d:%d:%d) flag=0x%02x\n", i, e[4], le::load32(e + 8),
                   le::load32(e + 12), e[3], e[1], e[2], e[7], e[5], e[6], e[0]);
    }
}

/// Opens the device behind `name` and checks that its geometry can be read.
IoResult openDisk(WinblkDevice& device, const char16_t* name) {
    // The disk is opened for reading only, which is all winblkStrategy serves.
    device.handle = platform::createFile(name, platform::genericRead, 0, platform::openExisting, 0);
    if (device.handle == platform::invalidHandle) {
        return noteFailure(io::noSuchDevice, u"can't open %s.\n", name);
    }
    if (!platform::deviceIoControl(device.handle, platform::diskGetInfo, &device.diskInfo, sizeof device.diskInfo,
                                   nullptr, 0, nullptr)) {
        std::uint32_t error = platform::getLastError();
        debugPrint(u"DeviceIoControl() failed.error=%d\n", error);
        // The platform's note for the error code is added to the message for the user.
        return explainedFailure(io::ioError, u"can't learn the geometry of %s: error %d%s.\n", name, error,
                                platform::errorNote(error));
    }
    printDiskInfo(device.diskInfo);
    if (!geometryUsable(device.diskInfo)) {
        debugPrint(u"invalid flags\n");
        return explainedFailure(io::invalid,
                                u"%s is no partitioned disk of 512 byte sectors (flags 0x%x, %d byte sectors).\n",
                                name, device.diskInfo.flags, device.diskInfo.bytesPerSector);
    }
    return io::ok;
}

/// Refines the MBR partition `mbr` with the disk label in its second sector.
IoResult readDiskLabel(WinblkDevice& device, SectorRange mbr, std::int32_t partition) {
    bool labelled = false;
    // The label lies in the sector after the partition's start; the test keeps start + 1 from
    // wrapping.
    if (mbr.start < 0xFFFFFFFF) {
        IoResult result = rawread(device, mbr.start + 1, 1, device.sectorBuffer);
        if (result != io::ok) return result;
        std::memcpy(device.diskLabel, device.sectorBuffer, sizeof device.diskLabel);
        labelled = diskLabelValid(device.diskLabel);
    }
    if (!labelled) {
        // Without a valid label, the whole MBR partition is used, and the remark explains a later
        // failure to find a file system there.
        selectRange(device, mbr);
        debugPrint(u"invalid disklabel, start sector=0x%x\n", mbr.start);
        console::format(device.remark, std::size(device.remark),
                        u"the partition at sector 0x%x has no valid disk label.\n", mbr.start);
        return io::ok;
    }
    // A label partition is chosen only when the label is valid, and its number must be below the
    // label's partition count.
    if (partition < 0 || partition >= labelPartitionCount(device.diskLabel)) {
        return noteFailure(io::invalid, u"the disk label has no partition %d.\n", partition);
    }
    auto index = static_cast<std::uint32_t>(partition);
    selectRange(device, labelPartition(device.diskLabel, index));
    debugPrint(u"start sector=0x%x\n", device.startSector);
    // The label's type field is not looked at: label editors leave it "unused".
    if (device.sectorCount == 0) {
        console::format(device.remark, std::size(device.remark), u"partition %c of the disk label is empty.\n",
                        static_cast<char16_t>(u'a' + index));
    }
    return io::ok;
}

IoResult openPartition(WinblkDevice& device, const char* type, std::int32_t unit, std::int32_t partition) {
    if (type == nullptr || std::strlen(type) != 3 || unit < 0 || unit > 9) return io::noSuchDevice;
    char16_t name[8];
    // For example, type "dsk" and unit 1 give "DSK1:", which fits the eight characters with its
    // terminator.
    console::format(name, 8, u"%C%C%C%d:", upper(type[0]), upper(type[1]), upper(type[2]), unit);
    debugPrint(u"winblk.open: block device name is '%s'\n", name);
    IoResult result = openDisk(device, name);
    if (result == io::ok) result = rawread(device, 0, 1, device.sectorBuffer);
    if (result != io::ok) return result;
    std::memcpy(device.partitionTable, device.sectorBuffer + partitionTableOffset, sizeof device.partitionTable);
    printPartitionTable(device.partitionTable);
    SectorRange mbr{};
    if (selectMbrPartition(device.partitionTable, mbr)) return readDiskLabel(device, mbr, partition);
    // No partition of ours: the whole disk, as far as the driver tells its size.
    std::uint32_t total = device.diskInfo.totalSectors;
    // A driver that reports no size gives the widest range, and reads past the disk's real end are
    // left to fail.
    selectRange(device, {0, total != 0 ? total : 0xFFFFFFFF});
    debugPrint(u"no KVX partition, start sector=0x%x\n", 0);
    console::format(device.remark, std::size(device.remark),
                    u"the disk has no partition of type 0xA9 or 0xA5; it was read from sector 0.\n");
    return io::ok;
}

}  // namespace

IoResult winblkOpen(OpenFile& file, const char* type, std::int32_t unit, std::int32_t partition) {
    file.deviceData = makeHeapRecord<WinblkDevice>();
    if (!file.deviceData) return io::outOfMemory;
    IoResult result = openPartition(*file.deviceData, type, unit, partition);
    // On failure the record is freed, and its destructor closes the device handle, so deviceData
    // is null again.
    if (result != io::ok) file.deviceData.reset();
    return result;
}
