// The check before the switch says why it refuses a chain twice: in a Console line
// for the person at the handheld, and to the staging observer with the ranges and
// pages the line names, so that a host can mark them without reading the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "console/Console.h"
#include "memory/StagingObserver.h"

/// Prints the refusal and reports it with the `ranges` (walk order) and `pages`
/// (physical) it names.
template <class... Args>
void refuseChain(Console* const* console, std::span<const std::size_t> ranges, std::span<const std::uint32_t> pages,
                 console::FormatString<std::type_identity_t<Args>...> format, const Args&... args) {
    char16_t line[Console::bufferUnits];
    console::format<Args...>(line, Console::bufferUnits, format, args...);
    (*console)->print(u"%s", static_cast<const char16_t*>(line));
    reportStaging([&](StagingObserver& o) { o.chainRefused({line, ranges, pages}); });
}
