// What the boot loader's Console lines say about a staging: the loader's
// "->load"/"->zero" lines, the second-stage loader's page and stack, and the refusal
// of the check before the switch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct StagedArea {
    std::uint32_t start;  // as linked
    std::uint32_t size;
    std::string kind;     // "segment", "zero-fill", "symbol block" or "image"
};

/// The areas the loader announced, in order: segments (and their zero-fill) after a
/// "seg[" line, the symbol block after "ksyms", the image after "[file system image]".
std::vector<StagedArea> stagedAreas(const std::string& transcript);

/// The physical page of "2nd bootloader vaddr=... paddr=0x...".
std::optional<std::uint32_t> loaderPage(const std::string& transcript);

/// The stack pointer of "sp for bootloader = ... = ...".
std::optional<std::uint32_t> loaderStack(const std::string& transcript);

/// The lines after the stack line that are not the boot's own "[...]" lines: what the
/// check before the switch printed.
std::string checkReport(const std::string& transcript);
