/*
 * Builds the simulated handheld from a profile and keeps one current machine, made on first use
 * from the first profile or replaced by resetMachine. The constructor takes the system info and
 * display values from the profile. It then builds the memory parts in declaration order: frames
 * first, then the heap and the address space over them, then register access over those and the
 * bus. Last, it attaches each peripheral window to the bus. Handles the machine gives out are
 * numbered upward from nextHandle, and the machine owns their objects.
 */
#include "sandbox/machine/Machine.h"

#include "platform/files.h"

namespace sandbox {

namespace {

// A function-local static, so no machine exists until the first call asks for one.
std::unique_ptr<Machine>& slot() {
    static std::unique_ptr<Machine> current;
    return current;
}

platform::SystemInfo systemInfoFor(const MachineProfile& profile) {
    platform::SystemInfo info{};
    info.processorArchitecture = 5;  // ARM
    info.processorLevel = isStrongArm(profile) ? 4 : 5;
    info.processorRevision = isStrongArm(profile) ? 0x0B : 0x11;
    info.pageSize = 4096;
    info.allocationGranularity = 0x10000;
    info.processorType = 2577;  // StrongARM-compatible ARM core
    return info;
}

}  // namespace

Machine::Machine(const MachineProfile& profile)
    : profile(profile),
      systemInfo(systemInfoFor(profile)),
      displayWidth(profile.displayWidth),
      displayHeight(profile.displayHeight),
      displayDepth(profile.displayDepth),
      displayDpi(profile.displayDpi),
      processor(initialProcessorState(profile)),
      frames(profile),
      heap(frames, faults),
      addressSpace(frames, faults),
      registers(addressSpace, frames, bus),
      peripherals(profile, [this](char c) { serialLine.send(std::string_view(&c, 1)); }) {
    // Every register window of the peripherals is attached, so register accesses that resolve to
    // those physical addresses reach their device models.
    for (const DeviceWindow& window : peripherals.windows()) bus.attach(window);
    // Only COM1: is registered here; opening it calls openSerialPort.
    devices[u"COM1:"] = openSerialPort;
    recordStaging();
}

platform::Handle Machine::addHandle(std::unique_ptr<OpenObject> object) {
    // This method only counts upward, so a number is not handed out twice by it.
    platform::Handle handle = nextHandle++;
    handles[handle] = std::move(object);
    return handle;
}

OpenObject* Machine::object(platform::Handle handle) {
    auto it = handles.find(handle);
    // An unknown handle sets the last error as well as returning null, so callers can pass the
    // failure on as it is.
    if (it == handles.end()) {
        lastError = platform::errorInvalidHandle;
        return nullptr;
    }
    return it->second.get();
}

Machine& machine() {
    // The default machine has no storage root and no injected faults beyond the defaults.
    if (!slot()) slot() = std::make_unique<Machine>(machineProfiles().front());
    return *slot();
}

Machine& resetMachine(const MachineProfile& profile) {
    // The new machine is built before the old one is destroyed, so the new heap becomes current
    // first, and the old heap's destructor, no longer current, leaves that pointer alone.
    slot() = std::make_unique<Machine>(profile);
    return *slot();
}

}  // namespace sandbox
