// tembrel: the boot loader on a simulated handheld, without a window.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "boot/BootCommand.h"
#include "boot/BootController.h"
#include "boot/BootMenu.h"
#include "boot/BootSequence.h"
#include "cli/AfterSwitch.h"
#include "cli/CatCommand.h"
#include "cli/DirectBoot.h"
#include "cli/ExitStatus.h"
#include "cli/HeadlessPages.h"
#include "cli/InfoCommand.h"
#include "cli/ListCommand.h"
#include "cli/MachinesCommand.h"
#include "cli/MapCommand.h"
#include "cli/MessageBoxes.h"
#include "cli/ProgramBoot.h"
#include "cli/SettingsCommand.h"
#include "cli/Terminal.h"
#include "console/Console.h"
#include "frontend/MachineOptions.h"
#include "host/CodePage.h"
#include "sandbox/machine/Machine.h"
#include "sandbox/machine/Preflight.h"
#include "sandbox/processor/BootHarness.h"

namespace {

struct BootChoice {
    DirectFiles direct;  // a kernel from the host instead of the card's
    std::vector<std::string> edits;
    bool yes = false;
    bool no = false;
    bool noSave = false;
    bool log = false;
    bool quiet = false;
    std::string map;  // draw the staging map to this SVG file
    std::string program;  // run this Windows CE program file instead of the host build
    AfterSwitchChoice afterSwitch;
};

/// The BootMenu of the machine set up, with the settings its card holds; settings
/// that name no platform take the machine's.
BootMenu& menuOnMachine() {
    BootMenu& menu = *BootMenu::instance();
    frontend::followMachinePlatform(menu.preferences);
    return menu;
}

/// Before Boot: a platform whose processor is not the simulated machine's.
void warnOfPlatform(BootMenu& menu, HeadlessPages& pages, Terminal& terminal) {
    pages.collect();
    const char16_t* name = menu.platformName(menu.currentPlatformIndex());
    terminal.complain(sandbox::platformWarning(sandbox::machine().profile, name != nullptr ? name : u"",
                                               menu.preferences.cpuCode));
}

/// `status`, or a failure when output was lost: a run whose output did not all
/// arrive does not end as a success, and a failure keeps its own status.
int failedIfLost(int status, bool lost) { return lost && status == 0 ? exitFailed : status; }

/// The pages as the command line leaves them: pointed at a kernel from the host,
/// then edited by --set. False, with the reason said, when that cannot be done; the
/// exit code is then in `status`.
bool setUpPages(const BootChoice& choice, HeadlessPages& pages, Terminal& terminal, int& status) {
    std::vector<std::string> edits;
    std::string error;
    if (!choice.direct.kernel.empty() && !holdDirectFiles(choice.direct, edits, error)) {
        terminal.complain(error + "\n");
        status = exitFailed;
        return false;
    }
    // The host's file names (255 bytes at most) always fit the pages' fields.
    for (const std::string& edit : edits) (void)pages.edit(edit, error);
    for (const std::string& edit : choice.edits) {
        if (!pages.edit(edit, error)) {
            terminal.complain("--set " + error + "\n");
            status = exitUsage;
            return false;
        }
    }
    return true;
}

/// The exit code of a boot that did not leave the platform because of a question,
/// with the line that says so; 0 when no question stopped it.
int stoppedByQuestion(const Answers& answers, Terminal& terminal) {
    if (!answers.unanswered.empty()) {
        terminal.complain(answers.unanswered + "; the boot stopped (--yes or --no answers every question)\n");
        return exitUsage;
    }
    if (!answers.declined.empty()) {
        terminal.complain("the boot was cancelled: \"" + answers.declined + "\" was answered No\n");
        return exitFailed;
    }
    return 0;
}

/// The Boot command on the headless window; returns the exit code.
int boot(const BootChoice& choice, Terminal& terminal) {
    std::optional<bool> standing;
    if (choice.yes) standing = true;
    if (choice.no) standing = false;
    Answers answers;
    answerBoxesOnTerminal(terminal, standing, answers);

    BootMenu* menu = &menuOnMachine();
    Console::instance();
    BootController::instance();
    HeadlessPages pages(*menu);
    int status = 0;
    if (!setUpPages(choice, pages, terminal, status)) return status;
    // A kernel from the host is a visit: the card keeps the settings it had.
    menu->savesPreferences = !choice.noSave && choice.direct.kernel.empty();
    menu->rootWindow = &terminal;
    menu->consoleTab = &terminal;
    menu->mainTab = &pages;
    warnOfPlatform(*menu, pages, terminal);
    std::optional<sandbox::SwitchRecord> left = sandbox::runUntilSwitch([&] { runBootCommand(*menu, true); });
    terminal.endProgress();
    menu->rootWindow = nullptr;
    menu->consoleTab = nullptr;
    menu->mainTab = nullptr;
    bool mapFailed = false;
    if (!choice.map.empty()) {
        std::string message;
        mapFailed = !drawMapOfJump(choice.map, message);
        if (mapFailed) {
            terminal.complain(message);
        } else {
            terminal.show(message);
        }
    }
    if (!left) {
        status = stoppedByQuestion(answers, terminal);
        return status != 0 ? status : exitFailed;
    }
    if (mapFailed) return exitFailed;
    return afterSwitch(*left, choice.afterSwitch, terminal);
}

/// The Boot command with its output sinks: a serial-line copy or a log file that
/// fails is said once on the screen, and the run then fails.
int boot(const BootChoice& choice) {
    Terminal terminal(choice.log, choice.quiet);
    sandbox::SerialLine& serial = sandbox::machine().serialLine;
    serial.onCopyLost = [&terminal](const std::string& line) { terminal.complain(line); };
    int status = boot(choice, terminal);
    serial.onCopyLost = nullptr;
    return failedIfLost(status, terminal.outputLost());
}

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

/// What the command line asked for, filled in as it is parsed.
struct CommandLine {
    frontend::MachineChoice machine;
    BootChoice boot;
    std::string catRoot, catName;
    std::string lsRoot, lsPath;
    std::string infoKernel;
    InfoChoice info;
    bool json = false;  // the command's data as JSON
};

void addJsonFlag(CLI::App* command, bool& json) {
    command->add_flag("--json", json, "print the data as JSON (see docs/json.md)");
}

/// An instruction count: a whole number the core's counter holds, not a negative one
/// that would wrap to a huge bound.
std::string checkCount(const std::string& text) {
    std::uint64_t count = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, count);
    if (text.empty() || error != std::errc() || stop != end) {
        return "a count from 0 to " + std::to_string(UINT64_MAX) + " is needed, not \"" + text + "\"";
    }
    return "";
}

/// One sandbox option, from the table that tembrel.exe reads too.
void addMachineOption(CLI::App* command, frontend::MachineChoice& machine, const frontend::MachineOption& o) {
    CLI::Option* option = o.value != nullptr ? command->add_option(o.name, machine.*o.value, o.help)
                                             : command->add_option(o.name, machine.*o.values, o.help)
                                                   ->allow_extra_args(false);  // not the positionals after it
    if (o.showDefault) option->capture_default_str();
}

/// The sandbox options every command but Boot takes.
void addMachineOptions(CLI::App* command, frontend::MachineChoice& machine) {
    for (const frontend::MachineOption& o : frontend::machineOptions) {
        if (o.commands != frontend::OptionCommands::boot) addMachineOption(command, machine, o);
    }
}

void addBootCommand(CLI::App& app, CommandLine& line) {
    BootChoice& choice = line.boot;
    CLI::App* command = app.add_subcommand("boot", "press Boot (the default)");
    command->footer(
        "Without --yes or --no, each question reads its answer (y or n) from standard input.\n"
        "Examples (in the build tree's demo folder):\n"
        "  tembrel boot --machine jornada720 korvel.gz --yes\n"
        "  tembrel boot --machine ws003sh korvel-pxa2x0.gz --image miniroot.fs --yes\n"
        "  tembrel boot --machine jornada720 --storage storage --set verbose=1 --yes --no-save\n"
        "  tembrel boot --machine jornada720 --disk 2=card.img --set kernelDirectory=2:/ \\\n"
        "               --set kernelName=boot/korvel.gz --yes\n"
        "  tembrel boot --machine jornada720 korvel.gz --yes --executor none --map staging.svg\n"
        "  tembrel boot --machine jornada720 korvel.gz --yes --qemu\n"
        "Exit status:\n"
        "    0  the kernel exited with status 0, or was entered and not run\n"
        "    1  the boot failed (a source, the jump, the run or QEMU), or output was lost\n"
        "    2  bad usage, or a question left without an answer\n"
        "    3  time-out: the kernel still ran at --timeout or the --instructions bound\n"
        "    4  the kernel exited with another status, which is printed (in QEMU, said as ambiguous\n"
        "       where only its low 8 bits can be had)\n"
        "  130  interrupted by Ctrl-C, QEMU with it (143, 129, 131: by SIGTERM, SIGHUP, SIGQUIT)\n");
    addMachineOptions(command, line.machine);
    CLI::Option* kernel = command->add_option(
        "KERNEL", choice.direct.kernel,
        "a kernel file of the host to boot instead of the card's; such a run saves no settings");
    command->add_option("--image", choice.direct.image, "with KERNEL: this memory-disk image file (rootDevice=md)")
        ->needs(kernel);
    command->add_option("--set", choice.edits, "FIELD=VALUE: change what a page shows before Boot")
        ->allow_extra_args(false);  // not the kernel after it
    command->add_flag("--no-save", choice.noSave, "leave tembrel.cnf on the card as it was");
    auto* yes = command->add_flag("--yes", choice.yes, "answer every question Yes");
    command->add_flag("--no", choice.no, "answer every question No")->excludes(yes);
    command->add_flag("--log", choice.log, "\"save to file\": the console goes to bootlog.txt on the card");
    command->add_option("--executor", choice.afterSwitch.executor,
                        "after the switch: arm runs the loader and the kernel on the emulated core, none stops")
        ->check(CLI::IsMember({"arm", "none"}))
        ->capture_default_str();
    command->add_option("--instructions", choice.afterSwitch.instructionLimit,
                        "bound on the instructions the emulated core runs; 0: no bound")
        ->check(CLI::Validator(checkCount, "COUNT"))
        ->capture_default_str();
    command->add_flag("--quiet", choice.quiet, "show only the kernel's output and failures");
    command->add_option("--timeout", choice.afterSwitch.timeLimitSeconds,
                        "how long the kernel may run, on the core or in QEMU; 0: no limit (default: none at a "
                        "terminal or with --gdb, else " + std::to_string(defaultTimeLimit.count()) + ")")
        ->type_name("SECONDS");
    addMachineOption(command, line.machine, frontend::machineOption("--snapshot"));
    addMachineOption(command, line.machine, frontend::machineOption("--program-memory"));
    command->add_option("--map", choice.map,
                        "draw where the staging put every page and range to FILE.svg or FILE.png, conflicts in red")
        ->check(mapPathProblem);
    CLI::Option* qemuFlag = command->add_flag("--qemu", choice.afterSwitch.qemu,
                      "boot the snapshot in qemu-system-arm (collie or mainstone) instead of the emulated core");
    command->add_flag("--gdb{1234}", choice.afterSwitch.gdbPort,
                      "with --qemu: hold QEMU at the first instruction for gdb on PORT (--gdb=PORT, default 1234)")
        ->needs(qemuFlag);
    command->add_option("--program", choice.program,
                        "run this Windows CE program file (tembrel.exe) on the emulated core instead of the host "
                        "build, until the first call the sandbox does not play yet")
        ->excludes(kernel)
        ->excludes(qemuFlag)
        ->excludes("--map")
        ->excludes("--set");
}

void addFileCommands(CLI::App& app, CommandLine& line) {
    CLI::App* cat =
        app.add_subcommand("cat", "write a file as the boot loader's own file sources read it (gzip decompressed)");
    cat->footer(
        "Examples (in the build tree's demo folder):\n"
        "  tembrel cat --storage storage '\\Storage Card\\' korvel.gz > korvel.elf\n"
        "  tembrel cat --disk 2=card.img 2:/ /boot/korvel.gz > korvel.elf\n");
    addMachineOptions(cat, line.machine);
    cat->add_option("ROOT", line.catRoot, "a kernel directory: \\Storage Card\\, 2:/ or http://host:port/")->required();
    cat->add_option("NAME", line.catName, "the file's name under ROOT")->required();
    CLI::App* ls = app.add_subcommand("ls", "list a folder through the boot loader's own file sources");
    ls->footer(
        "Examples (in the build tree's demo folder):\n"
        "  tembrel ls --storage storage '\\Storage Card\\'\n"
        "  tembrel ls --disk 2=card.img 2:/ /boot\n");
    addMachineOptions(ls, line.machine);
    ls->add_option("ROOT", line.lsRoot, "a kernel directory: \\Storage Card\\ or 2:/")->required();
    ls->add_option("PATH", line.lsPath, "a folder under ROOT (default: ROOT itself)");
    addJsonFlag(ls, line.json);
}

void addSettingsCommand(CLI::App& app, CommandLine& line) {
    CLI::App* settings = app.add_subcommand("settings", "show the settings the pages would show");
    settings->footer(
        "Without a settings file on the card, or without a card, the platform is the machine's.\n"
        "Examples (in the build tree's demo folder):\n"
        "  tembrel settings --storage storage\n"
        "  tembrel settings --machine ws003sh\n");
    addMachineOptions(settings, line.machine);
    addJsonFlag(settings, line.json);
}

void addMachineCommands(CLI::App& app, CommandLine& line) {
    CLI::App* info = app.add_subcommand("info", "show what the loader would stage for a kernel");
    info->footer(
        "Examples (in the build tree's demo folder):\n"
        "  tembrel info korvel.gz\n"
        "  tembrel info korvel.gz --machine ws003sh --map staging.svg\n"
        "  tembrel info korvel.gz --machine jornada720 --json\n");
    for (const frontend::MachineOption& o : frontend::machineOptions) {
        if (o.commands == frontend::OptionCommands::all) addMachineOption(info, line.machine, o);
    }
    info->add_option("KERNEL", line.infoKernel, "an ELF kernel file, plain or gzip")->required();
    info->add_option("--map", line.info.map,
                     "also prepare the jump and draw the staging map to FILE.svg or FILE.png, conflicts in red; "
                     "a chain the jump refuses fails")
        ->check(mapPathProblem);
    info->add_flag("--json", line.info.json, "print the entry point, the span and the fit as JSON");
    CLI::App* machines = app.add_subcommand("machines", "list the simulated handhelds");
    machines->footer("Examples:\n  tembrel machines\n  tembrel machines --json\n");
    addJsonFlag(machines, line.json);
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

/// The command the line chose, on the machine it set up; the exit code.
int runCommand(const CLI::App& app, CommandLine& line) {
    if (app.got_subcommand("machines")) {
        listMachines(line.json);
        return checkedOutput(0);
    }
    line.boot.afterSwitch.snapshot = line.machine.snapshot;
    // A folder or image that is not there fails as a missing input file does.
    std::string error = frontend::missingInput(line.machine);
    int refused = exitFailed;
    bool outputLost = false;
    if (error.empty() && !frontend::setUpMachine(line.machine, error, &outputLost) && !outputLost) refused = exitUsage;
    if (!error.empty()) {
        std::fprintf(stderr, "tembrel: %s\n", error.c_str());
        return refused;
    }
    int status = 0;
    if (app.got_subcommand("settings")) {
        showSettings(menuOnMachine(), line.json);
    } else if (app.got_subcommand("info")) {
        status = showKernelInfo(line.infoKernel, line.info);
    } else if (app.got_subcommand("ls")) {
        status = listFolder(line.lsRoot, line.lsPath, line.json);
    } else if (app.got_subcommand("cat")) {
        status = catFile(line.catRoot, line.catName);
    } else if (!line.boot.program.empty()) {
        status = bootProgram(line.boot.program, line.boot.afterSwitch.timeLimitSeconds);
    } else {
        status = boot(line.boot);
    }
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
    CommandLine line;
    // In the order --help lists them.
    addBootCommand(app, line);
    addSettingsCommand(app, line);
    addFileCommands(app, line);
    addMachineCommands(app, line);
    app.require_subcommand(0, 1);
    try {
        app.parse(parsedArguments(argc, argv));
    } catch (const CLI::ParseError& e) {
        return parseFailure(app, e, std::vector<std::string>(argv + 1, argv + argc));
    }
    return runCommand(app, line);
}
