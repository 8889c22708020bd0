/*
 * Loads one ARM Windows CE program into a process on the emulated core and runs its entry point.
 * load reads the PE file and refuses one this machine cannot run. It points each
 * import-address-table slot at its own word of a trap page, maps the image, heap, stack and trap
 * page, and places the command line in the heap. run loads r0 to r3 with the instance, 0, the
 * command line and showNormal, then starts the core. A code hook over the trap page calls onTrap,
 * which runs the import's handler and returns to the caller, or records a ProgramStop that ends
 * the run.
 */
#include "sandbox/wince/ProgramProcess.h"

#include <algorithm>
#include <cstdio>

#include "sandbox/processor/ProcessorState.h"

namespace sandbox::wince {

namespace {

// An undefined instruction fills the trap page, so that a jump there the hook did not
// take faults instead of running on.
constexpr std::uint32_t undefinedInstruction = 0xE7F000F0;
// One 4-byte slot for each instruction word of the page.
constexpr std::uint32_t trapSlots = ArmCore::pageBytes / 4;
// The entry point returns here: the last slot of the trap page ends the thread.
constexpr std::uint32_t threadEnd = ProcessMemory::trapPage + 4 * (trapSlots - 1);

// The minor version is padded to two digits: 4 and 2 give "4.02", and 4 and 20 give "4.20".
std::string versionText(unsigned major, unsigned minor) {
    return std::to_string(major) + "." + (minor < 10 ? "0" : "") + std::to_string(minor);
}

/// Why a device of `machine` would not run `image`, or nothing.
std::optional<std::string> refusal(const PeImage& image, const Machine& machine) {
    if (image.machine != PeImage::armMachine) return "the program is not for an ARM processor";
    // Major goes in the high half and minor in the low half, so a single compare orders versions:
    // 4.20 is 0x00040014.
    std::uint32_t needed = std::uint32_t{image.subsystemMajor} << 16 | image.subsystemMinor;
    std::uint32_t system = machine.version.majorVersion << 16 | machine.version.minorVersion;
    if (needed > system)
        return "the program needs Windows CE " + versionText(image.subsystemMajor, image.subsystemMinor) +
               "; this handheld has " + versionText(machine.version.majorVersion, machine.version.minorVersion);
    // The stack must fit between virtualEnd and stackTop, which is 0x100000 bytes.
    if (image.stackReserve > ProcessMemory::stackTop - ProcessMemory::virtualEnd)
        return "the program asks for a stack of " + std::to_string(image.stackReserve) +
               " bytes, more than its process can hold";
    // The base must be granule-aligned, and the whole image must end at or below heapBase.
    if (image.imageBase % AddressSpace::granule != 0 ||
        std::uint64_t{image.imageBase} + image.bytes.size() > ProcessMemory::heapBase)
        return "the image does not fit the process at its base";
    return std::nullopt;
}

}  // namespace

std::string ProgramStop::line() const {
    switch (kind) {
        case Kind::exited: return "the program ended with code " + std::to_string(exitCode);
        case Kind::unplayed: return "the program called " + call + ", which the sandbox does not play yet";
        case Kind::fault: {
            // Room for "0x", eight hex digits and the terminator.
            char where[11];
            std::snprintf(where, sizeof where, "0x%08X", pc);
            // The emulator reports the start of the block of instructions that faulted.
            return "the program stopped near " + std::string(where) + ": " + message;
        }
        case Kind::timedOut: return "the program was still running when its time passed";
    }
    return {};
}

// Arguments 0 to 3 come from r0 to r3; argument 4 onward are read at sp, sp + 4, and so on. A
// failed read gives 0.
std::uint32_t ImportCall::argument(unsigned index) const {
    if (index < 4) return process.core().reg(index);
    std::uint32_t value = 0;
    process.core().read(process.core().reg(13) + 4 * (index - 4), &value, 4);
    return value;
}

ProgramProcess::ProgramProcess(Machine& machine)
    : machine(machine), core_(machine.profile.processor), memory_(machine, core_) {}

// loadTried is set before parsing, so even a failed load blocks a second attempt.
std::optional<std::string> ProgramProcess::load(std::span<const std::uint8_t> file, std::u16string_view commandLine) {
    if (!core_.ok()) return core_.error();
    if (loadTried) return "a process loads one program";
    loadTried = true;
    auto read = readPeImage(file);
    if (auto* failure = std::get_if<std::string>(&read)) return *failure;
    PeImage& image = std::get<PeImage>(read);
    if (auto refused = refusal(image, machine)) return refused;
    // Slots are patched in image.bytes before mapImage copies them, so the program finds trap
    // addresses in its table.
    if (auto unresolved = resolveImports(image)) return unresolved;
    std::uint32_t stack = std::max(image.stackReserve, defaultStack);
    if (!memory_.mapImage(image.imageBase, image.bytes, stack) ||
        !core_.mapOwn(ProcessMemory::trapPage, ArmCore::pageBytes))
        return "can't map the program: " + core_.error();
    // The trap page is filled before the hook is set, so a slot with no import faults instead of
    // running.
    std::vector<std::uint32_t> fill(trapSlots, undefinedInstruction);
    core_.write(ProcessMemory::trapPage, fill.data(), ArmCore::pageBytes);
    core_.hookCode(ProcessMemory::trapPage, ProcessMemory::trapPage + ArmCore::pageBytes - 1,
                   [this](std::uint32_t address) { onTrap(address); });
    // The entry is relative in the file and becomes absolute here.
    entry = image.imageBase + image.entry;
    instance = image.imageBase;
    if (!placeArguments(commandLine)) return "can't place the command line: " + core_.error();
    return std::nullopt;
}

std::optional<std::string> ProgramProcess::resolveImports(PeImage& image) {
    // The last slot belongs to threadEnd, so at most trapSlots - 1 imports fit.
    if (image.imports.size() >= trapSlots) return "the program imports more functions than the sandbox can trap";
    for (const PeImport& import : image.imports) {
        const SystemExport* known = findExport(import.dll, import.name);
        if (known == nullptr)
            return "the program imports " + import.dll + "!" + import.name + ", which the handheld lacks";
        // The system fills each slot with the function's address: here, its trap.
        std::uint32_t trap = ProcessMemory::trapPage + 4 * static_cast<std::uint32_t>(traps.size());
        // import.slot is relative to the base, which is also its index into image.bytes;
        // readImports checked that it lies inside the image.
        std::uint8_t* slot = image.bytes.data() + import.slot;
        for (unsigned i = 0; i < 4; ++i) slot[i] = static_cast<std::uint8_t>(trap >> (8 * i));
        traps.push_back(known);
    }
    return std::nullopt;
}

bool ProgramProcess::placeArguments(std::u16string_view commandLine) {
    // The command line lives in the process's heap, terminated, as the system hands it.
    std::u16string text(commandLine);
    text.push_back(u'\0');
    // UTF-16 uses 2 bytes per unit: "ab" with its terminator takes 6 bytes.
    auto bytes = static_cast<std::uint32_t>(text.size() * 2);
    commandLineAddress = memory_.allocate(bytes);
    return commandLineAddress != 0 && core_.write(commandLineAddress, text.data(), bytes);
}

// lr is threadEnd, so returning from the entry point lands on the last trap slot, which is also
// the address passed to the core's run.
ProgramStop ProgramProcess::run(std::optional<std::chrono::milliseconds> time) {
    stop.reset();
    core_.setCpsr(userMode);
    core_.setReg(0, instance);
    core_.setReg(1, 0);
    core_.setReg(2, commandLineAddress);
    core_.setReg(3, showNormal);
    core_.setReg(13, ProcessMemory::stackTop);
    core_.setReg(14, threadEnd);
    bool ran = core_.run(entry, threadEnd, 0, time);
    // A stop recorded by a trap takes precedence over whatever the core reports.
    if (stop) return *stop;
    std::uint32_t pc = core_.reg(15);
    if (!ran) return ProgramStop{ProgramStop::Kind::fault, 0, {}, core_.error(), pc};
    if (core_.timedOut()) return ProgramStop{ProgramStop::Kind::timedOut, 0, {}, {}, pc};
    // A normal return from the entry point leaves the exit code in r0.
    return ProgramStop{ProgramStop::Kind::exited, core_.reg(0), {}, {}, pc};
}

void ProgramProcess::onTrap(std::uint32_t address) {
    // Each import has one word; threadEnd is ignored here, and addresses past the last import hit
    // the undefined fill and fault.
    std::uint32_t index = (address - ProcessMemory::trapPage) / 4;
    if (address == threadEnd || index >= traps.size()) return;  // the run ends there, or the fill faults
    const SystemExport& called = *traps[index];
    std::string name = std::string(called.dll) + "!" + std::string(called.name);
    calls_.push_back(name);
    // An export known by name but without a handler stops the run and records which call it was.
    if (called.handler == nullptr) {
        stop = ProgramStop{ProgramStop::Kind::unplayed, 0, name, {}, address};
        core_.stop();
        return;
    }
    ImportCall call{*this};
    called.handler(call);
    // A handler that records a stop, such as through exitThread, ends the run without returning to
    // the program.
    if (stop) {
        core_.stop();
        return;
    }
    // Works like the function returning: the result goes in r0 and pc takes lr.
    core_.setReg(0, call.result);
    core_.setReg(15, core_.reg(14));
}

void ProgramProcess::exitThread(std::uint32_t code) { stop = ProgramStop{ProgramStop::Kind::exited, code, {}, {}, 0}; }

std::optional<std::u16string> ProgramProcess::wideText(std::uint32_t address) {
    std::u16string text;
    // Longer than any text the program passes; it bounds a missing terminator.
    constexpr std::size_t longest = 1 << 16;
    // Reads one UTF-16 unit at a time; a failed read, or 65536 units with no terminator, gives
    // nothing.
    for (char16_t c = 0; text.size() < longest; text.push_back(c)) {
        if (!core_.read(address + 2 * static_cast<std::uint32_t>(text.size()), &c, 2)) return std::nullopt;
        if (c == 0) return text;
    }
    return std::nullopt;
}

}  // namespace sandbox::wince
