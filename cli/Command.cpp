/*
 * Each command becomes a CLI11 subcommand that adds its own options. Sandbox options come from the
 * shared frontend::machineOptions table, each bound through a pointer to member into one
 * MachineChoice. declare must run before the parse, or chosen() reports false.
 */
#include "cli/Command.h"

#include <CLI/CLI.hpp>

#include <algorithm>

#include "boot/BootMenu.h"

namespace {

void declareOption(CLI::App& command, frontend::MachineChoice& machine, const frontend::MachineOption& o) {
    // An entry with `value` binds one value, else the list `values`; a list stops at the next
    // argument so positionals after it stay free.
    CLI::Option* option = o.value != nullptr ? command.add_option(o.name, machine.*o.value, o.help)
                                             : command.add_option(o.name, machine.*o.values, o.help)
                                                   ->allow_extra_args(false);  // not the positionals after it
    // Captures the member's current value for --help, so `machine` must hold its defaults before
    // declaration.
    if (o.showDefault) option->capture_default_str();
}

}  // namespace

void Command::declare(CLI::App& app, frontend::MachineChoice& machine) {
    command = app.add_subcommand(name, description);
    command->footer(footer);
    addOptions(*command, machine);
}

bool Command::chosen() const { return command != nullptr && command->parsed(); }

void addMachineOptions(CLI::App& command, frontend::MachineChoice& machine,
                       std::initializer_list<frontend::OptionCommands> taken) {
    for (const frontend::MachineOption& o : frontend::machineOptions) {
        // An option is declared when its `commands` kind is one of `taken`; cat and boot pass all
        // and machine.
        if (std::find(taken.begin(), taken.end(), o.commands) != taken.end()) declareOption(command, machine, o);
    }
}

void addMachineOption(CLI::App& command, frontend::MachineChoice& machine, const char* name) {
    declareOption(command, machine, frontend::machineOption(name));
}

void addJsonFlag(CLI::App& command, bool& json) {
    command.add_flag("--json", json, "print the data as JSON (see docs/json.md)");
}

BootMenu& menuOnMachine() {
    BootMenu& menu = *BootMenu::instance();
    frontend::followMachinePlatform(menu.preferences);
    return menu;
}
