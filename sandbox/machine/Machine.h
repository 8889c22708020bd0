// The state of the simulated handheld, in one place.
//
// A test or the front end builds the machine it needs (a profile, a storage root,
// faults to inject, answers for message boxes) and runs the real boot loader on it.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/queries.h"
#include "platform/types.h"
#include "sandbox/devices/DeviceBus.h"
#include "sandbox/devices/Peripherals.h"
#include "sandbox/devices/SerialPort.h"
#include "sandbox/machine/AddressSpace.h"
#include "sandbox/machine/CoreLibrary.h"
#include "sandbox/machine/Faults.h"
#include "sandbox/machine/FramePool.h"
#include "sandbox/machine/MachineHeap.h"
#include "sandbox/machine/MachineProfile.h"
#include "sandbox/machine/MemoryFile.h"
#include "sandbox/machine/Network.h"
#include "sandbox/machine/OpenObject.h"
#include "sandbox/machine/RegisterAccess.h"
#include "sandbox/machine/SerialLine.h"
#include "sandbox/machine/StagingTrace.h"
#include "sandbox/processor/ProcessorState.h"
#include "sandbox/processor/RoutineRunner.h"
#include "sandbox/processor/SwitchRecord.h"

namespace sandbox {

struct MessageBoxRecord {
    platform::WindowHandle owner;
    std::u16string text;
    std::u16string caption;
    std::uint32_t style;
    std::int32_t answer;
};

/// Creates the object behind a device name such as "COM1:"; null when the device
/// cannot be opened (the factory sets the last error).
using DeviceFactory = std::function<std::unique_ptr<OpenObject>()>;

/// Records of what happened on the machine, for tests and front ends to read.
struct MachineTraces {
    /// Every message box, with the answer it got.
    std::vector<MessageBoxRecord> boxes;
    /// The privileged routines the boot loader ran.
    std::vector<RoutineRun> routineRuns;
    /// What the boot loader wrote to the debug output.
    std::u16string debugLog;
    unsigned windowUpdates = 0;
    /// Set when the boot loader has left the platform.
    std::optional<SwitchRecord> platformLeft;
    /// What the boot loader staged where, and what the check before the switch refused.
    StagingTrace staging;
    /// The reason of every boot attempt that failed, in order.
    std::vector<std::u16string> failedBoots;
};

/// What a front end or a test plugs into the machine.
struct MachineCallbacks {
    /// Takes the machine over when the boot loader leaves the platform. When it is
    /// unset, or returns, the switch comes back to the boot loader as a failed one.
    std::function<void(const SwitchRecord&)> onLeave;
    /// Answers a message box that `boxAnswers` has no answer for; the record's
    /// `answer` field holds the default.
    std::function<std::int32_t(const MessageBoxRecord&)> boxPolicy;
};

class Machine {
public:
    explicit Machine(const MachineProfile& profile);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const MachineProfile& profile;

    // Configuration: what a test or the front end sets before the boot.

    // Storage: a host folder whose subfolders are the object store's root entries.
    // Root folders named in `storageCards` carry the temporary attribute of a card.
    std::filesystem::path storageRoot;
    std::vector<std::string> storageCards;
    /// Read-only files held in memory, by the exact object-store path the boot loader
    /// opens ("\Storage Card\tembrel.cnf"); they hide a host file of the same name.
    std::map<std::u16string, FileBytes> memoryFiles;

    // What the queries answer.
    platform::VersionRecord version{sizeof(platform::VersionRecord), 4, 20, 0, 3};
    platform::SystemInfo systemInfo{};
    platform::TimeZoneInfo timeZone{0, 0, 0};
    std::uint32_t timeZoneState = platform::timeZoneStandard;
    std::int32_t displayWidth;
    std::int32_t displayHeight;
    std::int32_t displayDepth;
    std::int32_t displayDpi;

    // Message boxes: answered from `boxAnswers` in order, then by `callbacks.boxPolicy`
    // when the front end set one, else Yes for a Yes/No box (or `defaultYesNoAnswer`)
    // and OK for the rest. Every box is recorded in `traces.boxes`.
    std::deque<std::int32_t> boxAnswers;
    std::int32_t defaultYesNoAnswer = 6;

    /// Every fault a test can inject (sandbox/machine/Faults.h).
    Faults faults;

    MachineTraces traces;
    MachineCallbacks callbacks;

    // Runtime state.

    // Processor: the thread's kernel mode, its CPSR and CP15.
    bool kernelMode = false;
    ProcessorState processor;

    // Physical memory: the RAM frames and their pool, the heap, the address space of
    // blocks and mapped windows, the device models on the bus, and register accesses
    // through all three.
    FramePool frames;
    // The boot loader's heap, which holds frames of the same program memory.
    MachineHeap heap;
    AddressSpace addressSpace;
    DeviceBus bus;
    RegisterAccess registers;
    // The devices behind the register windows, attached to `bus`.
    Peripherals peripherals;
    // The core library and the calls made into it.
    CoreLibrary coreLibrary;
    // The network behind the socket library.
    Network network;

    // Devices by name ("COM1:", "DSK1:"); "COM1:" is there from the start.
    std::map<std::u16string, DeviceFactory> devices;

    // The first serial line and the driver of "COM1:" on it.
    SerialLine serialLine;
    SerialPortState serialPort;

    // Open handles and the calling thread's last error.
    std::map<platform::Handle, std::unique_ptr<OpenObject>> handles;
    platform::Handle nextHandle = 0x100;
    std::uint32_t lastError = 0;

    /// Registers `object` and returns its handle.
    platform::Handle addHandle(std::unique_ptr<OpenObject> object);
    /// The object behind `handle`, or null (and last error "invalid handle").
    OpenObject* object(platform::Handle handle);
};

/// The machine the platform roles act on. A default machine (the first profile, no
/// storage) exists until a test or the front end installs one.
Machine& machine();

/// Replaces the machine with a fresh one of `profile`; returns it.
Machine& resetMachine(const MachineProfile& profile);

}  // namespace sandbox
