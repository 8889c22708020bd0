/*
 * Implements the machines command, which walks the simulated machine profiles and prints them
 * either as a fixed-width table or as a JSON array with one object per profile. The Machines
 * command registers only a JSON flag. It needs no machine chosen before it runs, and it returns 0
 * after listing.
 */
#include "cli/MachinesCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "arch/MachineFacts.h"
#include "cli/Json.h"
#include "host/CodePage.h"
#include "sandbox/machine/MachineProfile.h"

namespace {

void printTable() {
    std::printf("%-18s %-38s %-7s %4s  %s\n", "machine", "platform", "cpu", "RAM", "display");
    for (const sandbox::MachineProfile& p : sandbox::machineProfiles()) {
        // The column has always spelt the names without their hyphen.
        std::string cpu = facts::processorFacts(p.processor).name;
        std::erase(cpu, '-');
        // ramSize >> 20 gives whole MiB, so 0x4000000 bytes prints as 64M. The platform name is
        // converted to UTF-8 before it is printed.
        std::printf("%-18s %-38s %-7s %3uM  %dx%d %dbpp, code page %u\n", p.key, host::toUtf8(p.name).c_str(),
                    cpu.c_str(), p.ramSize >> 20, p.displayWidth, p.displayHeight, p.displayDepth, p.codePage);
    }
}

std::string jsonOf(const sandbox::MachineProfile& p) {
    JsonObject display;
    // The display object is built first so that its finished text can go into the machine object
    // as the display member.
    display.number("width", p.displayWidth).number("height", p.displayHeight).number("depth", p.displayDepth);
    JsonObject machine;
    machine.text("machine", p.key)
        .text("platform", host::toUtf8(p.name))
        .text("cpu", facts::processorFacts(p.processor).name)
        .number("cpuCode", p.cpuCode())
        .number("machineCode", p.machineCode)
        .number("ramBytes", p.ramSize)
        .raw("display", display.str())
        .number("codePage", p.codePage);
    return machine.str();
}

}  // namespace

void listMachines(bool json) {
    if (!json) {
        printTable();
        return;
    }
    std::vector<std::string> items;
    for (const sandbox::MachineProfile& p : sandbox::machineProfiles()) items.push_back(jsonOf(p));
    std::printf("%s\n", jsonArray(items).c_str());
}

namespace {

class Machines final : public Command {
public:
    Machines()
        : Command("machines", "list the simulated handhelds",
                  "Examples:\n  tembrel machines\n  tembrel machines --json\n") {}

    void addOptions(CLI::App& command, frontend::MachineChoice&) override {
        addJsonFlag(command, json);
    }
    [[nodiscard]] bool needsMachine() const override { return false; }
    int run() override {
        listMachines(json);
        return 0;
    }

private:
    bool json = false;
};

}  // namespace

std::unique_ptr<Command> machinesCommand() { return std::make_unique<Machines>(); }
