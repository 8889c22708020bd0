/*
 * Builds warning lines for a boot whose platform or staged image does not fit the simulated
 * machine. The platform check compares processor codes through matchPlatform. The RAM check walks
 * the tag chain a switch left and maps each range's destination by the family's rule. It counts
 * the ranges outside the profile's populated RAM, then checks the kernel's stack page, placed
 * after the last range.
 */
#include "sandbox/machine/Preflight.h"

#include <cstdio>

#include "arch/MachineFacts.h"
#include "boot/PlatformTable.h"
#include "host/CodePage.h"
#include "memory/DestinationRule.h"
#include "sandbox/processor/ChainWalk.h"

namespace sandbox {

namespace {

std::string processorName(std::uint32_t cpuCode) {
    if (const facts::ProcessorFacts* p = facts::processorWithCode(cpuCode)) {
        // "SA" is read letter by letter: an SA-1110, a PXA270.
        return std::string(p->name[0] == 'S' ? "an " : "a ") + p->name;
    }
    char text[40];
    // An unknown code prints as hexadecimal; 40 characters hold the text with its eight digits.
    std::snprintf(text, sizeof text, "the processor 0x%08x", cpuCode);
    return text;
}

/// An address as eight hexadecimal digits, or a length as few as it needs.
std::string hex(std::uint64_t value, bool address = true) {
    char text[24];
    // Addresses are padded and lengths are not: the value 0x1000 prints as 0x00001000 for an
    // address and 0x1000 for a length.
    std::snprintf(text, sizeof text, address ? "0x%08llx" : "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

std::string platformWarning(const MachineProfile& profile, std::u16string_view platformName, std::uint32_t cpuCode) {
    // Both second fields are 0, so only the processor codes decide the match.
    if (matchPlatform({profile.cpuCode(), 0}, {cpuCode, 0})) return "";
    return "warning: the platform \"" + host::toUtf8(std::u16string(platformName)) + "\" has " +
           processorName(cpuCode) + " processor, but the simulated " + host::toUtf8(profile.name) + " has " +
           processorName(profile.cpuCode()) + ": its back end will not find the hardware it expects.\n";
}

std::string installedRamWarning(Machine& machine, const SwitchRecord& record) {
    const MachineProfile& profile = machine.profile;
    DestinationRule rule = destinationRule(profile);
    std::uint64_t ramStart = profile.banks()[0].start;
    // Populated RAM runs ramSize bytes from the first bank's start: a first bank at 0xC0000000
    // with 32 MiB would end at 0xC2000000.
    std::uint64_t ramEnd = ramStart + profile.ramSize;
    ChainWalk walk = walkChain(machine.frames, record.tagChain(), Payloads::checked);
    std::size_t beyond = 0;
    std::string first;
    // With no ranges in the chain, the stack is placed from the loader address.
    std::uint32_t lastEnd = record.loader();
    for (std::size_t i = 0; i < walk.ranges.size(); ++i) {
        const PageTag& tag = walk.ranges[i].tag;
        std::uint64_t start = walkDestination(rule, tag.dst);
        // Every range moves lastEnd, whether it lies in RAM or not, so the stack always follows
        // the chain's last range.
        lastEnd = static_cast<std::uint32_t>(start + tag.len);
        // A range counts as inside only when it lies wholly within RAM.
        if (start >= ramStart && start + tag.len <= ramEnd) continue;
        // Only the first range outside is described, while beyond counts them all.
        if (beyond++ == 0) first = "range " + std::to_string(i) + " (" + hex(start) + "+" + hex(tag.len, false) + ")";
    }
    std::uint32_t stackTop = kernelStackTop(lastEnd);
    // The stack page is the 4 KiB below stackTop. It is outside when its bottom lies below RAM or
    // its top lies past the end.
    bool stackBeyond = stackTop - 0x1000u < ramStart || stackTop > ramEnd;
    if (beyond == 0 && !stackBeyond) return "";
    // Ranges outside are reported first; the stack is named only when every range fits.
    std::string what = beyond == 0 ? "the kernel's stack page " + hex(stackTop - 0x1000u)
                                   : std::to_string(beyond) + (beyond == 1 ? " range" : " ranges") + ", from " + first;
    // The shift gives whole MiB: a ramSize of 32 MiB prints as 32.
    return "warning: " + what + ", beyond the " + std::to_string(profile.ramSize >> 20) + " MiB of RAM at " +
           hex(ramStart) + " that the simulated " + host::toUtf8(profile.name) +
           " has: the device's boot would go on, and so does this one.\n";
}

}  // namespace sandbox
