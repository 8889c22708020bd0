// The functions the handheld's system DLLs export, as far as the sandbox knows them,
// and the handler that plays each one. A device refuses a program that imports a
// function its DLLs lack; a function the sandbox knows but does not play yet stops the
// run when the program calls it.
#pragma once

#include <cstdint>
#include <string_view>

namespace sandbox::wince {

class ProgramProcess;

/// One call of an import: its arguments by the Windows CE convention (r0-r3, then the
/// stack) and the result the handler gives back in r0.
struct ImportCall {
    ProgramProcess& process;
    /// The argument at `index` (0 is r0); 0 when the stack cannot be read.
    std::uint32_t argument(unsigned index) const;
    std::uint32_t result = 0;
};

using ImportHandler = void (*)(ImportCall& call);

struct SystemExport {
    std::string_view dll;
    std::string_view name;
    ImportHandler handler;  // null: known, not played yet
};

/// The export `name` of `dll` (lower case), or null when the DLL does not have it.
const SystemExport* findExport(std::string_view dll, std::string_view name);

}  // namespace sandbox::wince
