// The processor back end of one boot attempt.
#pragma once

#include <cstdint>

#include "load/Loader.h"
#include "memory/NoAddress.h"
#include "platform/library.h"

class Console;
class HandoverSource;
struct LinuxBoot;
class MemoryManager;
class UserNotice;

class Architecture {
public:
    /// The failure value of setupBootInfo.
    static constexpr std::uint32_t noAddress = ::noAddress;

    /// `console` and `memoryManager` are the boot controller's members, so the back
    /// end follows whatever console and memory manager they hold. `notices` and
    /// `handover` come from the boot core and outlive the back end.
    Architecture(Console* const* console, MemoryManager* const* memoryManager, UserNotice& notices, HandoverSource& handover)
        : console(console), memoryManager(memoryManager), notices(notices), handover(handover) {}
    /// Frees the core library if a lookup loaded it.
    virtual ~Architecture();
    Architecture(const Architecture&) = delete;
    Architecture& operator=(const Architecture&) = delete;

    /// Prepares the machine: DRAM banks, cache size.
    [[nodiscard]] virtual bool init() = 0;
    /// Prints the platform description.
    virtual void systemInfo();
    /// Installs the second-stage loader in a page of its own.
    [[nodiscard]] virtual bool setupLoader() = 0;
    /// Leaves the platform for good; returns only when that failed.
    virtual void jump(std::uint32_t bootPage, std::uint32_t tagChain) = 0;

    // Operations of the base. Virtual so that a boot can be driven with a stand-in
    // back end.

    /// Reserves the page pool for `bytes` of payload plus the tag and hand-over pages.
    [[nodiscard]] virtual bool allocateMemory(std::uint32_t bytes);
    /// Fills the hand-over page; returns its physical address, or noAddress when no
    /// page was left for it.
    [[nodiscard]] virtual std::uint32_t setupBootInfo(Loader& loader);

    /// The populated RAM, as the memory controller's configuration tells it, and the
    /// limit every staged range must end below; false, with the reason printed, when
    /// it cannot be learned.
    [[nodiscard]] virtual bool describeRam(LinuxBoot& boot);

    /// The procedure `name` of the core library "coredll.dll", which the first lookup
    /// loads; null when the library or the procedure is missing. A library that
    /// cannot be loaded is reported in a warning box at every lookup.
    [[nodiscard]] void* getProcedure(const char16_t* name);
    [[nodiscard]] platform::LockPagesProcedure lockPagesProcedure();
    [[nodiscard]] platform::UnlockPagesProcedure unlockPagesProcedure();

    /// Verbosity, set by the boot controller.
    std::int32_t debug = 0;

protected:
    /// Fills the hand-over page at `page` (physically `physical`) with the entry and
    /// the fixed entry registers; returns `physical`.
    std::uint32_t handOverRegisters(std::uint8_t* page, std::uint32_t physical, std::uint32_t entry,
                                    const Loader::EntryRegisters& registers);

    platform::LibraryHandle coredll = nullptr;
    Console* const* console;
    MemoryManager* const* memoryManager;
    UserNotice& notices;
    HandoverSource& handover;
    /// Where setupLoader put the second-stage loader; 0 until then.
    std::uint32_t loaderPhysical = 0;
    /// The hand-over page that setupBootInfo filled; null until then.
    void* handoverBlock = nullptr;
};
