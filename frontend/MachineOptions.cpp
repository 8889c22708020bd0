/*
 * Turns the shared option table into a MachineChoice for the window front end, then builds the
 * sandbox machine from that choice. parseWindowOptions matches each argument against the options
 * marked for the window and stores the value through the entry's member pointer. setUpMachine
 * first checks, through missingInput, that every named input exists. Only then does it reset the
 * machine from the named profile and apply storage, disks, program memory and the serial copy in
 * that order, stopping at the first error. followMachinePlatform reads the current machine, so it
 * belongs after set-up.
 */
#include "frontend/MachineOptions.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "boot/Preferences.h"
#include "host/CodePage.h"
#include "host/HostDirectory.h"
#include "sandbox/devices/BlockDevice.h"
#include "sandbox/machine/Machine.h"
#include "sandbox/machine/MachineSetup.h"

namespace frontend {

namespace {

/// The option's value: after "=" in the same argument, else the next argument.
bool takeValue(const std::vector<std::string>& arguments, std::size_t& i, std::size_t nameLength,
               std::string& value) {
    // The caller has already matched the name as a prefix of this argument.
    const std::string& argument = arguments[i];
    if (argument.size() > nameLength) {
        // "--disk=1=a.img" yields "1=a.img". "--storage=" yields an empty value, which counts as
        // given.
        if (argument[nameLength] != '=') return false;
        value = argument.substr(nameLength + 1);
        return true;
    }
    if (i + 1 >= arguments.size()) return false;
    // Consuming the next argument advances the caller's index, so the loop does not read the value
    // as an option.
    value = arguments[++i];
    return true;
}

/// "N=IMAGE" with N from 1 to 9: the image becomes the card in unit N ("DSKN:").
bool attachDiskImage(const std::string& disk, std::string& error) {
    std::size_t equals = disk.find('=');
    // `find` returns the first '=', which must sit at index 1, so "12=x" is rejected. "1=" passes
    // with an empty image path.
    if (equals != 1 || disk[0] < '1' || disk[0] > '9') {
        error = "--disk takes N=IMAGE with N from 1 to 9, not \"" + disk + "\"";
        return false;
    }
    sandbox::attachDisk(static_cast<unsigned>(disk[0] - '0'), host::utf8Path(disk.substr(2)));
    return true;
}

/// Windows CE's memory setting: of the RAM not given to storage, what programs get.
bool setProgramMemory(sandbox::Machine& machine, const std::string& mib, std::string& error) {
    constexpr std::uint32_t MiB = 1024 * 1024;
    // Whole MiB, rounded down; this is the upper bound for the setting.
    const std::uint32_t most = machine.profile.ramSize / MiB;
    std::uint32_t value = 0;
    // At most four digits keeps value below 10000, so value * 10 cannot overflow. Once a non-digit
    // is seen, `digits` stays false.
    bool digits = !mib.empty() && mib.size() <= 4;
    for (char c : mib) {
        digits = digits && c >= '0' && c <= '9';
        if (digits) value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    // With 64 MiB of RAM, "32" sets 32 MiB, while "0", "65" and "3a" are all rejected.
    if (!digits || value == 0 || value > most) {
        error = "--program-memory takes MiB from 1 to " + std::to_string(most) + " on this machine, not \"" + mib + "\"";
        return false;
    }
    machine.frames.setProgramMemory(value * MiB);
    return true;
}

}  // namespace

const MachineOption& machineOption(const std::string& name) {
    for (const MachineOption& option : machineOptions) {
        if (name == option.name) return option;
    }
    // An unknown name falls back to the first entry.
    return machineOptions[0];
}

bool parseWindowOptions(const std::vector<std::string>& arguments, MachineChoice& choice, std::string& error) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const MachineOption* option = nullptr;
        for (const MachineOption& o : machineOptions) {
            std::string name = o.name;
            // Either an exact match or '=' right after the name is required, so "--diskx" does not
            // match "--disk". Entries with `window` false, such as "--card", are reported as
            // unknown.
            if (o.window && argument.compare(0, name.size(), name) == 0 &&
                (argument.size() == name.size() || argument[name.size()] == '=')) {
                option = &o;
            }
        }
        if (option == nullptr) {
            error = "unknown option \"" + argument + "\"";
            return false;
        }
        std::string value;
        if (!takeValue(arguments, i, std::string(option->name).size(), value)) {
            error = std::string(option->name) + " needs a value";
            return false;
        }
        // A single-value option is overwritten, so its last occurrence wins; a list option
        // collects every occurrence.
        if (option->value != nullptr) choice.*option->value = value;
        if (option->values != nullptr) (choice.*option->values).push_back(value);
    }
    return true;
}

std::string missingInput(const MachineChoice& choice) {
    // The error_code overloads turn a failed query into "does not exist" rather than an exception.
    std::error_code ignored;
    if (!choice.storage.empty() && !std::filesystem::is_directory(host::utf8Path(choice.storage), ignored)) {
        return "storage folder \"" + choice.storage + "\" does not exist";
    }
    for (const std::string& disk : choice.disks) {
        // A malformed --disk is bad usage, which the set-up names.
        if (disk.size() < 2 || disk[1] != '=') continue;
        if (!std::filesystem::is_regular_file(host::utf8Path(disk.substr(2)), ignored)) {
            return "disk image \"" + disk.substr(2) + "\" does not exist";
        }
    }
    return "";
}

bool setUpMachine(const MachineChoice& choice, std::string& error, bool* outputLost) {
    // Checked before resetMachine, so a missing input leaves the current machine untouched.
    error = missingInput(choice);
    if (!error.empty()) return false;
    const sandbox::MachineProfile* profile = sandbox::profileNamed(choice.machine);
    if (profile == nullptr) {
        error = "no machine is named \"" + choice.machine + "\" (see: tembrel machines)";
        return false;
    }
    sandbox::Machine& m = sandbox::resetMachine(*profile);
    if (!choice.storage.empty()) {
        m.storageRoot = host::utf8Path(choice.storage);
        // Cards are set only with storage, so "--card" alone has no effect.
        m.storageCards = choice.cards.empty() ? sandbox::cardLikeFolders(m.storageRoot) : choice.cards;
    }
    for (const std::string& disk : choice.disks) {
        // Disks are attached in order; a malformed one stops set-up after the earlier ones are
        // already attached.
        if (!attachDiskImage(disk, error)) return false;
    }
    if (!choice.programMemory.empty() && !setProgramMemory(m, choice.programMemory, error)) return false;
    if (!choice.serial.empty() && !m.serialLine.copyTo(choice.serial)) {
        error = "cannot write the serial line to \"" + choice.serial + "\": " + std::strerror(errno);
        // This is the only failure that marks output as lost; every other error is bad usage or
        // missing input.
        if (outputLost != nullptr) *outputLost = true;
        return false;
    }
    return true;
}

void followMachinePlatform(Preferences& preferences) {
    // A nonzero value in either code means the preferences already name a platform, so both are
    // left as they are.
    if (preferences.cpuCode != 0 || preferences.machineCode != 0) return;
    const sandbox::MachineProfile& profile = sandbox::machine().profile;
    preferences.cpuCode = profile.cpuCode();
    preferences.machineCode = profile.machineCode;
}

}  // namespace frontend
