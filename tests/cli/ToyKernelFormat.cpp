// The toy format, written as a format of the boot loader's own would be: its probe,
// its loader and what it takes from the boot, in one file.
#include "tests/cli/ToyKernelFormat.h"

#include <cstring>
#include <new>

#include "console/Console.h"
#include "file/FileManager.h"
#include "load/Loader.h"
#include "memory/MemoryManager.h"

namespace {

constexpr char magic[4] = {'T', 'O', 'Y', 'K'};
constexpr std::uint32_t headerBytes = 8;

class ToyLoader : public Loader {
public:
    using Loader::Loader;

    [[nodiscard]] bool setFile(FileManager* const& fileManager) override {
        (void)Loader::setFile(fileManager);
        std::uint8_t header[headerBytes] = {};
        std::uint32_t size = (*file)->realSize();
        if (readAt(header, headerBytes, 0) != static_cast<std::int32_t>(headerBytes) || size <= headerBytes) {
            (*console)->print(u"toy kernel header read error.\n");
            return false;
        }
        std::memcpy(&address, header + 4, sizeof address);
        payloadBytes = size - headerBytes;
        return true;
    }
    [[nodiscard]] std::uint32_t memorySize() override {
        return (*memoryManager)->roundUp(payloadBytes) + 2 * (*memoryManager)->payloadPerPage();
    }
    [[nodiscard]] bool load() override {
        startChain();
        loadSegment(address, payloadBytes, headerBytes, payloadBytes);
        return succeeded();
    }
    [[nodiscard]] std::uint32_t jumpAddress() override { return address; }

private:
    std::uint32_t address = 0;
    std::uint32_t payloadBytes = 0;
};

bool isToy(KernelFormat::Head head) { return std::memcmp(head.data(), magic, sizeof magic) == 0; }

Loader* makeToyLoader(const LoaderContext& context) {
    (*context.console)->print(u"Loader: toy\n");
    return new (std::nothrow) ToyLoader(context.console, context.memoryManager);
}

}  // namespace

extern const KernelFormat toyKernelFormat{"toy", isToy, makeToyLoader};

std::vector<std::uint8_t> toyKernel(std::uint32_t address, const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> bytes(magic, magic + sizeof magic);
    bytes.resize(headerBytes);
    std::memcpy(bytes.data() + 4, &address, sizeof address);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    // A probe is shown the file's first bytes; a toy kernel is never shorter.
    if (bytes.size() < KernelFormat::probeBytes) bytes.resize(KernelFormat::probeBytes);
    return bytes;
}
