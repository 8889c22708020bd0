// The loader for Linux zImages: the image in one range where Linux expects it, the
// initrd beyond what the decompressor and the kernel write, and the tagged list. The
// hand-over carries Linux's entry registers.
#pragma once

#include <cstdint>

#include "load/AtagList.h"
#include "load/LinuxBoot.h"
#include "load/Loader.h"
#include "load/ZImage.h"

class ZImageLoader : public Loader {
public:
    /// `boot` is copied: the loader keeps what it stages the tagged list from.
    ZImageLoader(Console* const* console, MemoryManager* const* memoryManager, const LinuxBoot& boot);

    /// Reads and checks the header and the image's size table; false, with the
    /// reason printed, when the image cannot be staged.
    [[nodiscard]] bool setFile(FileManager* const& fileManager) override;
    /// Bytes of pages for the image, the tagged list and the tag slack.
    [[nodiscard]] std::uint32_t memorySize() override;
    /// Stages the image at the first bank + 0x8000.
    [[nodiscard]] bool load() override;
    /// Where the image was staged: Linux enters a zImage at its first byte.
    [[nodiscard]] std::uint32_t jumpAddress() override { return imageAddress(); }
    /// Stages the tagged list, then ends the chain.
    void loadEnd() override;
    /// r0 = 0, r1 = the machine number, r2 = the tagged list.
    [[nodiscard]] bool entryRegisters(EntryRegisters& registers) const override;

protected:
    /// The initrd goes beyond the kernel's reach; false, with the reason printed,
    /// when that leaves no room for it below the range limit.
    [[nodiscard]] bool placeFileSystemImage(std::uint32_t size, std::uint64_t& destination) override;

private:
    [[nodiscard]] std::uint32_t imageAddress() const { return bankBase() + zimage::imageOffset; }
    [[nodiscard]] std::uint32_t tagListAddress() const { return bankBase() + zimage::tagListOffset; }
    [[nodiscard]] std::uint32_t bankBase() const { return boot.ram[0].start; }
    /// Reads the size table when the header points at one; false when it is damaged.
    [[nodiscard]] bool readSizeTable(std::uint32_t tableOffset);
    [[nodiscard]] bool readWord(std::uint32_t offset, std::uint32_t& word);

    LinuxBoot boot;
    zimage::Facts facts;
    atag::Initrd initrd{};
    bool hasInitrd = false;
};
