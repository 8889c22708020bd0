// Every fault a test can inject into the simulated handheld, in one record
// (`machine().faults`). A fresh machine has none: each field's default is the sound
// machine. docs/sandbox.md lists them in one table. The settings of a block device
// ("DSKn:") belong to the disk they shape: see sandbox/devices/BlockDevice.h.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "sandbox/processor/ProcessorState.h"

namespace sandbox {

/// The core library "coredll.dll" and its page-locking calls.
struct CoreLibraryFaults {
    /// The library cannot be loaded at all.
    bool missing = false;
    /// Procedures the library does not export, by name ("LockPages").
    std::set<std::u16string> missingProcedures;
    /// LockPages fails when asked for the page with this index inside its block.
    std::optional<std::uint32_t> lockFailsAtPage;
    /// UnlockPages fails.
    bool unlockFails = false;
};

/// The socket library.
struct NetworkFaults {
    /// The version the socket library offers (major number in the low byte; 0x0101
    /// is 1.1); 0 means the library is missing and its start-up fails.
    std::uint16_t libraryVersion = 0x0101;
    /// Socket creation fails as when the library's sockets are used up.
    bool socketsExhausted = false;
};

/// The serial-port driver of "COM1:".
struct SerialPortFaults {
    bool missing = false;             // opening "COM1:" fails
    bool settingsUnreadable = false;  // reading the settings fails
    bool settingsRefused = false;     // applying settings fails
};

struct Faults {
    // Memory.
    /// Heap allocations fail. Heap the machine's program memory cannot hold fails anyway.
    bool heapExhausted = false;
    /// Committing pages fails.
    bool commitFails = false;
    /// Mapping a physical window into a reserved block fails.
    bool mapFails = false;

    // Storage.
    /// Bytes that writes to storage may still add before the card is full; unset
    /// means unlimited.
    std::optional<std::uint64_t> storageSpace;
    /// Calls of the files role that may still be made; once they are spent every later
    /// one fails with "not ready", as when the process ends or the card goes away in
    /// the middle of a save. Unset means unlimited.
    std::optional<std::uint64_t> fileCallsLeft;

    // Processor.
    /// The mode the kernel-mode switch puts the thread in when asked for privilege.
    /// System mode on a sound machine; Supervisor makes the register dump say "can't
    /// change to System mode", User makes CP15 accesses trap.
    std::uint32_t privilegedMode = systemMode;

    CoreLibraryFaults coreLibrary;
    NetworkFaults network;
    SerialPortFaults serialPort;
};

}  // namespace sandbox
