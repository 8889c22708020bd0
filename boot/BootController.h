// The owner of one boot attempt's components and of the settings it reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "arch/MachineFacts.h"
#include "boot/ComponentSlot.h"
#include "boot/MemorySlotMapper.h"
#include "boot/Preferences.h"
#include "file/FileSourceKind.h"
#include "load/KernelFormat.h"

class Architecture;
class Console;
class FileManager;
class Loader;
class MemoryManager;

class BootController {
public:
    // Back ends, named by a processor code: one for the SA-11x0 family, one for each
    // PXA2x0.
    static constexpr std::uint32_t sa11x0 = facts::sa1100Code;
    static constexpr std::uint32_t pxa250 = facts::pxa250Code;
    static constexpr std::uint32_t pxa270 = facts::pxa270Code;

    // File sources.
    static constexpr std::uint32_t localFiles = fileSource::local;
    static constexpr std::uint32_t ufsFiles = fileSource::ufs;
    static constexpr std::uint32_t httpFiles = fileSource::http;

    /// The file source a kernel directory names: HTTP when it holds "http://", else
    /// UFS when it holds a "/", else local files.
    static std::uint32_t fileSourceKindOf(std::u16string_view directory);

    /// The process-wide controller; the first call creates the ARM controller and
    /// stores the boot sequence as the BootMenu's boot hook.
    static BootController* instance();
    /// Makes `controller` the process-wide one (stand-ins in tests) and stores the boot
    /// hook. Replaces and destroys an earlier one.
    static BootController* install(std::unique_ptr<BootController> controller);
    static void destroyInstance();

    virtual ~BootController();
    BootController(const BootController&) = delete;
    BootController& operator=(const BootController&) = delete;

    /// Installs the attempt's console and creates the file manager over the source the
    /// kernel directory names.
    [[nodiscard]] virtual bool create();
    /// Reads the attempt's settings from the Preferences; false when the machine is
    /// not supported.
    [[nodiscard]] virtual bool setup();
    /// Chooses the loader for the opened kernel file by its first bytes, from
    /// `formats`, releasing an earlier attempt's loader. Virtual so that a boot can be
    /// driven with stand-ins.
    [[nodiscard]] virtual bool attachLoader();

    /// The kernel formats a boot knows, probed in order.
    KernelFormatTable formats = kernelFormats();
    /// For a look at a file rather than a boot: a file no format claims is read as the
    /// first format, whose checks then say what is wrong with it.
    bool readsAnyFileAsFirstFormat = false;

    std::uint32_t architectureCode = 0;
    std::int32_t architectureDebug = 0;
    std::uint32_t useSerialConsole = 0;
    std::uint32_t serialSpeed = 0;
    std::uint32_t memoryMethod = 0;
    std::int32_t memoryDebug = 0;
    std::uint32_t fileSourceKind = 0;
    std::int32_t fileDebug = 0;
    char16_t kernelDirectory[Preferences::textUnits] = {};
    char16_t kernelName[Preferences::textUnits] = {};
    std::uint32_t hasFileSystemImage = 0;
    char16_t fileSystemImageName[Preferences::textUnits] = {};

    // The components receive the addresses of `console` and `memoryManager`, so they
    // follow the console and memory manager chosen after they were built.
    Console* console;
    ComponentSlot<Architecture> architecture;
    ComponentSlot<MemoryManager> memoryManager;
    ComponentSlot<FileManager> fileManager;
    ComponentSlot<Loader> loader;
    /// The UART consoles' way to their registers, through `memoryManager`.
    MemorySlotMapper registerMapper{memoryManager.address()};

protected:
    BootController();

    /// Empties the slots of an earlier attempt's components, the memory manager first:
    /// the others may still ask it to unmap as they go, and find it gone.
    void releaseComponents();

    /// The settings part of setup(): serial console and speed, file source, kernel
    /// and image names, verbosities. False, with the reason printed, when a
    /// Preferences text fills its whole field and so has no end.
    [[nodiscard]] bool readSettings(const Preferences& preferences);
};
