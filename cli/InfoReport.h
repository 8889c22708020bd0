// What tembrel info says of a kernel: its facts as lines for a person, or as one JSON
// object for a program.
#pragma once

#include <optional>
#include <string>

#include "cli/KernelFacts.h"
#include "sandbox/machine/MachineProfile.h"

/// The entry point, the span and whether it fits the machine's installed RAM, one
/// line each; on a machine whose loader moves the kernel, also where it goes.
std::string factsText(const KernelFacts& facts, const sandbox::MachineProfile& profile);

/// What the look found beyond the facts: the map it drew and what the check before
/// the jump refused, when it went that far.
struct InfoOutcome {
    std::optional<std::string> map;
    std::optional<std::string> refusal;
};

/// The facts as a JSON object, with the kernel file's name and the machine's.
std::string factsJson(const std::string& kernel, const KernelFacts& facts, const sandbox::MachineProfile& profile,
                      const InfoOutcome& outcome);
