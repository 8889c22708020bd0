// tembrel-pe's readers and writer over any bytes, taken both as a linked ARM program and
// as a .res file: each is refused with a line or written without reading or writing
// outside its buffers.
#include <cstdint>
#include <string>
#include <vector>

#include "ArmV4Code.h"
#include "ElfImage.h"
#include "ImportRecords.h"
#include "PeWriter.h"
#include "Resources.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pe::Bytes bytes(data, data + size);
    std::string error;
    std::vector<pe::Resource> resources;
    if (pe::parseResFile(bytes, resources, error)) {
        pe::Bytes section = pe::buildResourceSection(resources, 0x3000);
        check(section.size() >= 16);
    } else {
        check(!error.empty());
    }
    error.clear();
    pe::ElfImage image;
    std::vector<pe::ImportedDll> imports;
    pe::Bytes exe;
    if (pe::parseElf(std::move(bytes), image, error) && pe::checkArmV4(image, error) &&
        pe::readImports(image, imports, error) && pe::writePe(image, imports, {}, {0x10000, 2, 11}, exe, error)) {
        check(exe.size() >= 0x200 && exe[0] == 'M' && exe[1] == 'Z');
    } else {
        check(!error.empty());
    }
    return 0;
}
