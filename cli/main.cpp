// tembrel: the boot loader on a simulated handheld, without a window.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "boot/BootController.h"
#include "boot/BootMenu.h"
#include "boot/BootSequence.h"
#include "cli/CatCommand.h"
#include "cli/ExitStatus.h"
#include "cli/HeadlessBoot.h"
#include "cli/InfoCommand.h"
#include "cli/ListCommand.h"
#include "cli/MachinesCommand.h"
#include "cli/SettingsCommand.h"
#include "console/Console.h"
#include "frontend/MachineOptions.h"
#include "sandbox/machine/Machine.h"

namespace {

/// `status`, or a failure when standard output did not get all that was written to
/// it (a full disk, a closed pipe), or the serial line's copy did not.
int checkedOutput(int status) {
    bool lost = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    if (lost) std::fprintf(stderr, "tembrel: can't write standard output\n");
    return failedIfLost(status, lost || sandbox::machine().serialLine.copyLost());
}

void shutDown() {
    BootController::destroyInstance();
    Console::destroyInstance();
    BootMenu::destroyInstance();
}

/// The arguments as the parser takes them: Boot is the default command, so that
/// "tembrel --machine x" means "tembrel boot --machine x"; CLI11 takes them reversed.
std::vector<std::string> parsedArguments(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool helpOnly = !args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "--version");
    if (!helpOnly && (args.empty() || args[0].rfind("-", 0) == 0)) args.insert(args.begin(), "boot");
    std::reverse(args.begin(), args.end());
    return args;
}

/// The arguments the parser left over, in the order the command line gave them.
std::vector<std::string> unexpectedArguments(const CLI::App& app, const std::vector<std::string>& given) {
    std::vector<std::string> left = app.remaining(true);
    std::vector<std::string> ordered;
    for (const std::string& argument : given) {
        auto found = std::find(left.begin(), left.end(), argument);
        if (found == left.end()) continue;
        ordered.push_back(argument);
        left.erase(found);
    }
    return ordered;
}

/// Help and the version, which must reach standard output like any other output, or
/// a usage error, named with the program; the exit code.
int parseFailure(const CLI::App& app, const CLI::ParseError& e, const std::vector<std::string>& given) {
    if (e.get_exit_code() == 0) {
        app.exit(e);
        return checkedOutput(0);
    }
    std::string message = e.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
        std::vector<std::string> unexpected = unexpectedArguments(app, given);
        message = unexpected.size() == 1 ? "unexpected argument:" : "unexpected arguments:";
        for (const std::string& argument : unexpected) message += " " + argument;
    }
    std::fprintf(stderr, "tembrel: %s\nRun 'tembrel --help' for more information.\n", message.c_str());
    return exitUsage;
}

/// The command the line chose (Boot when it named none), on the machine it set up;
/// the exit code.
int runCommand(const std::vector<std::unique_ptr<Command>>& commands, const frontend::MachineChoice& machine) {
    auto chosen = std::find_if(commands.begin(), commands.end(), [](const auto& c) { return c->chosen(); });
    Command& command = chosen != commands.end() ? **chosen : *commands.front();
    if (!command.needsMachine()) return checkedOutput(command.run());
    // A folder or image that is not there fails as a missing input file does.
    std::string error = frontend::missingInput(machine);
    int refused = exitFailed;
    bool outputLost = false;
    if (error.empty() && !frontend::setUpMachine(machine, error, &outputLost) && !outputLost) refused = exitUsage;
    if (!error.empty()) {
        std::fprintf(stderr, "tembrel: %s\n", error.c_str());
        return refused;
    }
    int status = command.run();
    shutDown();
    return checkedOutput(status);
}

}  // namespace

int main(int argc, char** argv) {
    // Output that a closed pipe no longer takes is lost output, said and failed like
    // a full disk, not a death that cuts the kernel's run short.
    std::signal(SIGPIPE, SIG_IGN);
    CLI::App app{"tembrel: the boot loader on a simulated handheld", "tembrel"};
    app.set_version_flag("--version", std::string("tembrel ") + TEMBREL_VERSION + ", build number " +
                                          std::to_string(buildNumber));
    app.footer(
        "Without a command, tembrel presses Boot.\n"
        "The examples run in the build tree's demo folder (build/PRESET/demo), where the build puts\n"
        "the sample kernels, a storage card (storage) and a UFS card image (card.img).\n"
        "Examples:\n"
        "  tembrel machines\n"
        "  tembrel --machine jornada720 korvel.gz --yes\n"
        "  tembrel boot --help\n");
    // In the order --help lists them; Boot first, the default.
    std::vector<std::unique_ptr<Command>> commands;
    commands.push_back(bootCommand());
    commands.push_back(settingsCommand());
    commands.push_back(catCommand());
    commands.push_back(listCommand());
    commands.push_back(infoCommand());
    commands.push_back(machinesCommand());
    frontend::MachineChoice machine;
    for (const auto& command : commands) command->declare(app, machine);
    app.require_subcommand(0, 1);
    try {
        app.parse(parsedArguments(argc, argv));
    } catch (const CLI::ParseError& e) {
        return parseFailure(app, e, std::vector<std::string>(argv + 1, argv + argc));
    }
    return runCommand(commands, machine);
}
