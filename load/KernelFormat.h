// A kernel format: how a file of it is known by its first bytes, and how its loader is
// made with what it needs from the boot. Each format is one file that defines its
// entry, and one line in the table of formats; the boot core walks the table and never
// names a format.
#pragma once

#include <cstdint>
#include <span>

#include "memory/DestinationRule.h"

class Console;
class FileManager;
class Loader;
struct LinuxBoot;
class MemoryManager;
class UserNotice;

/// What the boot core gathers for the formats that ask for it. Each value is gathered
/// once an attempt, when a format first asks.
class KernelInputs {
public:
    /// What Linux is told: machine number, RAM, command line and frame buffer; null,
    /// with the reason printed, when it cannot be gathered.
    [[nodiscard]] virtual const LinuxBoot* linuxBoot() = 0;

protected:
    ~KernelInputs() = default;
};

/// What a format's loader is made with. `console` and `memoryManager` are the boot
/// controller's slots, so the loader follows whatever they hold; `destinations` is how
/// the family's second-stage loader places what is staged.
struct LoaderContext {
    Console* const* console;
    MemoryManager* const* memoryManager;
    UserNotice& notices;
    DestinationRule destinations;
    KernelInputs& inputs;
};

struct KernelFormat {
    /// Bytes at the file's start that a probe is shown; a shorter file is of no format.
    static constexpr std::uint32_t probeBytes = 52;
    using Head = std::span<const std::uint8_t, probeBytes>;

    const char* name;
    /// Whether a file beginning with `head` is of this format.
    bool (*probe)(Head head);
    /// A new loader, owned by the caller; null, with the reason printed, when the boot
    /// lacks what the format needs.
    Loader* (*make)(const LoaderContext& context);
};

/// A table of formats, probed in order.
using KernelFormatTable = std::span<const KernelFormat* const>;

/// The formats this boot loader knows, ELF first.
KernelFormatTable kernelFormats();

/// The format of `formats` that claims the file opened on `file`; null for none.
[[nodiscard]] const KernelFormat* probeKernelFormat(FileManager& file, KernelFormatTable formats);
