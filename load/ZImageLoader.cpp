#include "load/ZImageLoader.h"

#include <cstring>
#include <new>

#include "console/Console.h"
#include "file/FileManager.h"
#include "load/KernelFormat.h"
#include "memory/MemoryManager.h"

namespace {

/// A table longer than this is taken for damage, not for facts.
constexpr std::uint32_t tableEntryLimit = 16;
constexpr std::uint32_t sizeEntryWords = 4;
constexpr std::uint32_t mallocEntryWords = 6;
constexpr std::uint64_t initrdAlignment = 1024 * 1024;

std::uint32_t saturatingAdd(std::uint32_t a, std::uint32_t b) { return a > 0xFFFFFFFFu - b ? 0xFFFFFFFFu : a + b; }

bool isZImage(KernelFormat::Head head) {
    std::uint32_t magic = 0;
    std::memcpy(&magic, head.data() + zimage::magicOffset, sizeof magic);
    return magic == zimage::magic;
}

/// A zImage boots only with what Linux is told; the boot core says why it has none.
Loader* makeZImageLoader(const LoaderContext& context) {
    const LinuxBoot* boot = context.inputs.linuxBoot();
    if (boot == nullptr) return nullptr;
    (*context.console)->print(u"Linux machine number %u\n", boot->machineNumber);
    return new (std::nothrow) ZImageLoader(context.console, context.memoryManager, *boot);
}

}  // namespace

extern const KernelFormat zImageKernelFormat{"zImage", isZImage, makeZImageLoader};

ZImageLoader::ZImageLoader(Console* const* console, MemoryManager* const* memoryManager, const LinuxBoot& boot)
    : Loader(console, memoryManager), boot(boot) {}

bool ZImageLoader::readWord(std::uint32_t offset, std::uint32_t& word) {
    return offset <= facts.length - 4 && readAt(&word, sizeof word, offset) == static_cast<std::int32_t>(sizeof word);
}

bool ZImageLoader::setFile(FileManager* const& fileManager) {
    (void)Loader::setFile(fileManager);
    facts = {};
    hasInitrd = false;
    std::uint32_t header[zimage::headerBytes / 4] = {};
    if (readAt(header, sizeof header, 0) != static_cast<std::int32_t>(sizeof header)) {
        (*console)->print(u"zImage header read error.\n");
        return false;
    }
    std::uint32_t start = header[zimage::startOffset / 4], end = header[zimage::endOffset / 4];
    if (header[zimage::magicOffset / 4] != zimage::magic || end <= start || end - start < zimage::headerBytes) {
        (*console)->print(u"not a zImage, or its length (0x%08x-0x%08x) is broken.\n", start, end);
        return false;
    }
    facts.length = end - start;
    if (boot.ramBanks == 0 || std::uint64_t{imageAddress()} + facts.length > boot.rangeLimit) {
        (*console)->print(u"zImage of 0x%x bytes does not fit between 0x%08x and 0x%08x.\n", facts.length,
                          imageAddress(), boot.rangeLimit);
        return false;
    }
    if (header[zimage::tableMagicOffset / 4] != zimage::tableMagic) return true;
    return readSizeTable(header[zimage::tableOffsetOffset / 4]);
}

// Entries are {words, tag, data...}, ended by a word 0. Only the size entry matters
// here; the others are passed over.
bool ZImageLoader::readSizeTable(std::uint32_t offset) {
    for (std::uint32_t n = 0; n < tableEntryLimit; ++n) {
        std::uint32_t words = 0, tag = 0;
        if (!readWord(offset, words)) break;
        if (words == 0) return true;
        if (!readWord(offset + 4, tag) || words > facts.length / 4) break;
        if (tag == zimage::sizeTag && words >= sizeEntryWords) {
            std::uint32_t sizeAt = 0;
            bool good = readWord(offset + 8, sizeAt) && readWord(offset + 12, facts.bssSize) &&
                        readWord(sizeAt, facts.inflatedSize);
            if (good && words >= mallocEntryWords) good = readWord(offset + 20, facts.mallocSize);
            if (!good) break;
        }
        offset += words * 4;
    }
    (*console)->print(u"zImage size table is damaged.\n");
    return false;
}

std::uint32_t ZImageLoader::memorySize() {
    MemoryManager& pages = **memoryManager;
    // Slack for the part-filled pages the image and the initrd end in, and a page
    // for the tagged list.
    std::uint32_t extra = 3 * pages.payloadPerPage();
    std::uint32_t total = saturatingAdd(pages.roundUp(facts.length), extra);
    (*console)->print(u"zImage size: 0x%x+[extra: 0x%x] = 0x%x bytes\n", facts.length, extra, total);
    return total;
}

bool ZImageLoader::load() {
    startChain();
    rangeKind = StagingObserver::Range::segment;
    loadSegment(imageAddress(), facts.length, 0, facts.length);
    // An image whose stream fails its check must not be entered.
    if (succeeded() && !fileIsWhole()) failed = true;
    return succeeded();
}

// The initrd goes on the first 1 MiB boundary beyond the kernel's reach, so that
// neither the decompressor's copy of itself nor the unpacked kernel and its bss can
// overwrite it before the kernel has reserved it. Low RAM is taken rather than the
// top: the platform's page pool tends to lie high, and the range must stay below the
// limit the second-stage loader can write to (the PXA2x0 16 MiB window).
bool ZImageLoader::placeFileSystemImage(std::uint32_t size, std::uint64_t& destination) {
    // The kernel would be told of an initrd of 0 bytes and fail to unpack it long
    // after the platform is gone.
    if (size == 0) {
        (*console)->print(u"initrd is empty: 0 bytes.\n");
        return false;
    }
    std::uint64_t reachEnd = std::uint64_t{imageAddress()} + zimage::kernelReach(facts);
    destination = (reachEnd + initrdAlignment - 1) / initrdAlignment * initrdAlignment;
    if (destination + size > boot.rangeLimit) {
        (*console)->print(u"initrd of 0x%x bytes does not fit between 0x%08x and 0x%08x.\n", size,
                          static_cast<std::uint32_t>(destination), boot.rangeLimit);
        return false;
    }
    initrd = {static_cast<std::uint32_t>(destination), size};
    hasInitrd = true;
    return true;
}

void ZImageLoader::loadEnd() {
    if (succeeded()) {
        std::uint32_t words[atag::capacityWords] = {};
        std::uint32_t count = atag::build(boot, hasInitrd ? &initrd : nullptr, words);
        (*console)->print(u"[tagged list]\n");
        rangeKind = StagingObserver::Range::tagList;
        loadBuffer(tagListAddress(), count * 4, words);
    }
    Loader::loadEnd();
}

bool ZImageLoader::entryRegisters(EntryRegisters& registers) const {
    registers = {0, boot.machineNumber, tagListAddress()};
    return true;
}
