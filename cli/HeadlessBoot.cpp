#include "cli/HeadlessBoot.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

#include "boot/BootCommand.h"
#include "boot/BootController.h"
#include "boot/BootMenu.h"
#include "cli/AfterSwitch.h"
#include "cli/DirectBoot.h"
#include "cli/ExitStatus.h"
#include "cli/HeadlessPages.h"
#include "cli/MapCommand.h"
#include "cli/MessageBoxes.h"
#include "cli/ProgramBoot.h"
#include "cli/Terminal.h"
#include "console/Console.h"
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

/// Before Boot: a platform whose processor is not the simulated machine's.
void warnOfPlatform(BootMenu& menu, HeadlessPages& pages, Terminal& terminal) {
    pages.collect();
    const char16_t* name = menu.platformName(menu.currentPlatformIndex());
    terminal.complain(sandbox::platformWarning(sandbox::machine().profile, name != nullptr ? name : u"",
                                               menu.preferences.cpuCode));
}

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
    std::optional<sandbox::SwitchRecord> left;
    {
        ScopedLink<RootWindowLink> window(menu->rootWindow, &terminal);
        ScopedLink<ConsolePageLink> console(menu->consoleTab, &terminal);
        ScopedLink<SettingsPageLink> main(menu->mainTab, &pages);
        warnOfPlatform(*menu, pages, terminal);
        left = sandbox::runUntilSwitch([&] { runBootCommand(*menu, true); });
        terminal.endProgress();
    }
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

class Boot final : public Command {
public:
    Boot()
        : Command("boot", "press Boot (the default)",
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
                  "  130  interrupted by Ctrl-C, QEMU with it (143, 129, 131: by SIGTERM, SIGHUP, SIGQUIT)\n") {}

    void addOptions(CLI::App& command, frontend::MachineChoice& machine) override {
        chosenMachine = &machine;
        addMachineOptions(command, machine, {frontend::OptionCommands::all, frontend::OptionCommands::machine});
        CLI::Option* kernel = command.add_option(
            "KERNEL", choice.direct.kernel,
            "a kernel file of the host to boot instead of the card's; such a run saves no settings");
        command.add_option("--image", choice.direct.image, "with KERNEL: this memory-disk image file (rootDevice=md)")
            ->needs(kernel);
        command.add_option("--set", choice.edits, "FIELD=VALUE: change what a page shows before Boot")
            ->allow_extra_args(false);  // not the kernel after it
        command.add_flag("--no-save", choice.noSave, "leave tembrel.cnf on the card as it was");
        auto* yes = command.add_flag("--yes", choice.yes, "answer every question Yes");
        command.add_flag("--no", choice.no, "answer every question No")->excludes(yes);
        command.add_flag("--log", choice.log, "\"save to file\": the console goes to bootlog.txt on the card");
        command.add_flag("--quiet", choice.quiet, "show only the kernel's output and failures");
        addMachineOption(command, machine, "--snapshot");
        addMachineOption(command, machine, "--program-memory");
        command.add_option("--map", choice.map,
                           "draw where the staging put every page and range to FILE.svg or FILE.png, conflicts in red")
            ->check(mapPathProblem);
        addAfterSwitchOptions(command, choice.afterSwitch);
        command.add_option("--program", choice.program,
                           "run this Windows CE program file (tembrel.exe) on the emulated core instead of the host "
                           "build, until the first call the sandbox does not play yet")
            ->excludes(kernel)
            ->excludes("--qemu")
            ->excludes("--map")
            ->excludes("--set");
    }
    int run() override {
        if (!choice.program.empty()) return bootProgram(choice.program, choice.afterSwitch.timeLimitSeconds);
        choice.afterSwitch.snapshot = chosenMachine->snapshot;
        return boot(choice);
    }

private:
    frontend::MachineChoice* chosenMachine = nullptr;
    BootChoice choice;
};

}  // namespace

std::unique_ptr<Command> bootCommand() { return std::make_unique<Boot>(); }
