// A command of tembrel's command line: the options it takes, declared beside the code
// that reads them, and its run. main.cpp holds only the list of commands.
#pragma once

#include <initializer_list>

#include "frontend/MachineOptions.h"

class BootMenu;
namespace CLI {
class App;
}

class Command {
public:
    /// The command `name`, described in a line for --help and in `footer` (examples)
    /// for its own --help; all three are string literals.
    Command(const char* name, const char* description, const char* footer)
        : name(name), description(description), footer(footer) {}
    virtual ~Command() = default;

    /// Declares the command and its options on `app`; the sandbox's options it takes
    /// fill `machine`, which outlives it.
    void declare(CLI::App& app, frontend::MachineChoice& machine);
    /// False for a command that needs no simulated machine set up.
    [[nodiscard]] virtual bool needsMachine() const { return true; }
    /// Runs the command, on the machine set up when it needs one; the exit code.
    [[nodiscard]] virtual int run() = 0;

    /// Whether the command line chose this command.
    [[nodiscard]] bool chosen() const;

protected:
    /// Declares the command's own options on `command`.
    virtual void addOptions(CLI::App& command, frontend::MachineChoice& machine) = 0;

private:
    const char* name;
    const char* description;
    const char* footer;
    CLI::App* command = nullptr;
};

/// Declares the sandbox options that `taken` commands take (by the table that
/// tembrel.exe reads too) on `command`.
void addMachineOptions(CLI::App& command, frontend::MachineChoice& machine,
                       std::initializer_list<frontend::OptionCommands> taken);
/// Declares the sandbox option `name` on `command`.
void addMachineOption(CLI::App& command, frontend::MachineChoice& machine, const char* name);
/// Declares --json, the command's data as JSON.
void addJsonFlag(CLI::App& command, bool& json);

/// The BootMenu of the machine set up, with the settings its card holds; settings
/// that name no platform take the machine's.
BootMenu& menuOnMachine();
