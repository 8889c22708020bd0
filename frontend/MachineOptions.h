// The sandbox options that both front ends take (tembrel and tembrel.exe), in one
// table, and the machine they set up. The wording the user sees lives here; the
// sandbox's own set-up (sandbox/machine/MachineSetup.h) has none.
#pragma once

#include <string>
#include <vector>

struct Preferences;

namespace frontend {

/// The simulated handheld the front end boots on, as the command line chose it.
struct MachineChoice {
    std::string machine = "jornada720";  // profile key or platform name
    std::string storage;                  // host folder of the object store's root
    std::vector<std::string> cards;       // root folders that are storage cards
    std::string serial;                   // copy of the serial line: a file, or "-"
    std::vector<std::string> disks;       // "N=IMAGE": a host image as block device DSKN:
    std::string snapshot;                 // where the machine is written at the switch
    std::string programMemory;            // MiB of RAM given to programs; empty: half the RAM
};

/// Which of tembrel's commands take an option.
enum class OptionCommands {
    all,      // every command that sets up a machine, info included
    machine,  // boot, settings, cat and ls
    boot,     // boot only
};

/// One sandbox option: its name, its help line in `tembrel --help`, the field it
/// fills (one value, or one per occurrence), and who takes it.
struct MachineOption {
    const char* name;
    const char* help;
    std::string MachineChoice::*value;
    std::vector<std::string> MachineChoice::*values;
    bool showDefault;  // tembrel's help shows the default value
    OptionCommands commands;
    bool window;  // tembrel.exe takes it too
};

/// The table, in the order tembrel's help lists them.
inline const MachineOption machineOptions[] = {
    {"--machine", "simulated handheld: a short name or a platform name", &MachineChoice::machine, nullptr, true,
     OptionCommands::all, true},
    {"--storage", "host folder that is the object store's root", &MachineChoice::storage, nullptr, false,
     OptionCommands::machine, true},
    {"--card", "root folder that is a storage card (default: the folders named like cards)", nullptr,
     &MachineChoice::cards, false, OptionCommands::machine, false},
    {"--serial", "copy the serial line to FILE, or - for standard error", &MachineChoice::serial, nullptr, false,
     OptionCommands::machine, true},
    {"--disk", "N=IMAGE: a card image as the block device DSKN: (for N:/ roots)", nullptr, &MachineChoice::disks,
     false, OptionCommands::machine, true},
    {"--snapshot", "write the machine as the jump left it to FILE (ELF, for qemu-system-arm)", &MachineChoice::snapshot,
     nullptr, false, OptionCommands::boot, true},
    {"--program-memory", "MiB of the RAM that Windows CE gives programs, for their heap and pages (default: half)",
     &MachineChoice::programMemory, nullptr, false, OptionCommands::boot, false},
};

/// The entry named `name` ("--disk"); the table holds every name asked for.
const MachineOption& machineOption(const std::string& name);

/// Reads `arguments` (UTF-8, without the program name) as tembrel.exe does: only the
/// options it takes, each as "--name value" or "--name=value". False, with `error`
/// set, for an unknown option or a missing value.
bool parseWindowOptions(const std::vector<std::string>& arguments, MachineChoice& choice, std::string& error);

/// The first folder or image the choice names that does not exist, said as a
/// sentence; empty when all are there.
std::string missingInput(const MachineChoice& choice);

/// Builds the sandbox machine. False, with `error` set, when the choice is unusable:
/// an input is missing (see missingInput), an option's value is wrong, or an output
/// cannot be written, which sets `outputLost` when given.
bool setUpMachine(const MachineChoice& choice, std::string& error, bool* outputLost = nullptr);

/// Preferences that name no platform (no settings file on the card, or no card) take
/// the simulated machine's own: the pages would otherwise preselect the first row,
/// and a first boot would take that row's back end whatever the machine is.
void followMachinePlatform(Preferences& preferences);

}  // namespace frontend
