// The simulated handhelds: one profile per selectable platform.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "arch/MachineFacts.h"
#include "memory/DestinationRule.h"

namespace sandbox {

using Processor = facts::Processor;
using DramBank = facts::DramBank;

struct MachineProfile {
    const char* key;        // short name used by the front end, e.g. "ipaq-h3600"
    const char16_t* name;   // the platform table's name for this machine
    std::uint32_t machineCode;
    Processor processor;
    std::uint32_t ramSize;          // populated bytes, from the first bank's start on
    std::int32_t displayWidth;
    std::int32_t displayHeight;
    std::int32_t displayDepth;
    std::int32_t displayDpi;
    std::uint32_t codePage;         // 932 or 1252

    /// The processor's code, from the machine facts.
    constexpr std::uint32_t cpuCode() const { return facts::processorFacts(processor).cpuCode; }
    /// The banks the back end registers: the family's.
    constexpr const std::array<DramBank, 4>& banks() const {
        return facts::familyFacts(facts::processorFacts(processor).family).banks;
    }
};

std::span<const MachineProfile> machineProfiles();
/// The profile with this key, or null.
const MachineProfile* findProfile(std::string_view key);
/// True for the StrongARM profiles.
bool isStrongArm(const MachineProfile& profile);
/// Where the second-stage loader of the machine's family writes a range.
DestinationRule destinationRule(const MachineProfile& profile);

}  // namespace sandbox
