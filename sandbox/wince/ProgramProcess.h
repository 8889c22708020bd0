// A Windows CE program running as the one process of the simulated handheld: the
// loader maps its image into the process, its ARM code runs on the machine's emulated
// core in user mode, and each call into a system DLL traps to the handler that plays it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/machine/Machine.h"
#include "sandbox/processor/ArmCore.h"
#include "sandbox/wince/PeImage.h"
#include "sandbox/wince/ProcessMemory.h"
#include "sandbox/wince/SystemExports.h"

namespace sandbox::wince {

/// Where and why a run of the program ended.
struct ProgramStop {
    enum class Kind {
        exited,    // the thread ended: ExitThread or a return from the entry point
        unplayed,  // the program called an import no handler plays yet
        fault,     // the core stopped on an error (an unmapped access, an undefined instruction)
        timedOut,  // the run's time passed
    };
    Kind kind;
    std::uint32_t exitCode = 0;
    std::string call;     // "dll!name" of the unplayed call
    std::string message;  // the core's error
    std::uint32_t pc = 0;

    /// One line that says it, for a log or a front end.
    std::string line() const;
};

class ProgramProcess {
public:
    /// Windows CE gives a thread this much stack unless the image asks for more.
    static constexpr std::uint32_t defaultStack = 64 * 1024;
    /// WinMain's show state: SW_SHOWNORMAL.
    static constexpr std::uint32_t showNormal = 1;

    /// A process on `machine`'s processor model, which outlives it.
    explicit ProgramProcess(Machine& machine);

    /// Loads the program file `file` as the machine's system would; a process loads
    /// one program. Nothing on success; otherwise the line that says why the system
    /// refuses it.
    [[nodiscard]] std::optional<std::string> load(std::span<const std::uint8_t> file, std::u16string_view commandLine);
    /// Runs the program from its entry point until it stops, for at most `time` when
    /// one is given.
    ProgramStop run(std::optional<std::chrono::milliseconds> time);

    /// Every import the program called, as "dll!name", in order.
    const std::vector<std::string>& calls() const { return calls_; }

    // For the handlers: the machine, the process's memory, and guest data.
    Machine& machine;
    ArmCore& core() { return core_; }
    ProcessMemory& memory() { return memory_; }
    /// The UTF-16 text at `address`, up to its terminator; nothing when it is unreadable.
    std::optional<std::u16string> wideText(std::uint32_t address);
    /// Ends the thread with `code` after the current call.
    void exitThread(std::uint32_t code);

private:
    std::optional<std::string> resolveImports(PeImage& image);
    bool placeArguments(std::u16string_view commandLine);
    void onTrap(std::uint32_t address);

    ArmCore core_;
    ProcessMemory memory_;
    bool loadTried = false;
    std::uint32_t entry = 0;
    std::uint32_t instance = 0;
    std::uint32_t commandLineAddress = 0;
    /// What each trap address plays: slot i of the trap page is imports[i].
    std::vector<const SystemExport*> traps;
    std::vector<std::string> calls_;
    std::optional<ProgramStop> stop;
};

}  // namespace sandbox::wince
