#include "cli/InfoCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "boot/BootController.h"
#include "boot/BootMenu.h"
#include "boot/BootSequence.h"
#include "cli/DirectBoot.h"
#include "cli/InfoReport.h"
#include "cli/KernelFacts.h"
#include "cli/MapCommand.h"
#include "host/CodePage.h"
#include "sandbox/machine/Machine.h"
#include "sandbox/processor/BootHarness.h"

namespace {

/// The boot's lines: on standard output, or, when standard output carries JSON, held
/// back and shown on standard error only if the look fails.
class OutputPage : public ConsolePageLink {
public:
    explicit OutputPage(bool holdBack) : holdBack(holdBack) {}

    void print(const char16_t* text, bool) override { say(host::toUtf8(text)); }

    void say(const std::string& text) {
        if (holdBack) held += text;
        else std::fputs(text.c_str(), stdout);
    }

    /// After a failure, what was held back explains it.
    void release() {
        std::fputs(held.c_str(), stderr);
        held.clear();
    }

private:
    bool holdBack;
    std::string held;
};

/// The settings of a look at `name`, held in the object store's root: the simulated
/// machine's platform, whose processor chooses the back end, the kernel alone, the
/// window console, and no last question before the jump.
void lookAt(Preferences& p, const std::u16string& name) {
    const sandbox::MachineProfile& profile = sandbox::machine().profile;
    p.cpuCode = profile.cpuCode();
    p.machineCode = profile.machineCode;
    setRecordText(p.kernelDirectory, u"\\");
    // A host file name (255 bytes at most) always fits the field.
    setRecordText(p.kernelName, name);
    p.rootDevice = Preferences::rootWd;
    p.serialConsole = 0;
    p.pauseBeforeBoot = 0;
}

/// The report of the check before the switch, without its line end.
std::optional<std::string> refusalReport() {
    const auto& refusal = sandbox::machine().traces.staging.refusal;
    if (!refusal) return std::nullopt;
    std::string report = host::toUtf8(refusal->report);
    while (!report.empty() && report.back() == '\n') report.pop_back();
    return report;
}

/// Goes on to the jump as a boot does and draws the map of what it left, or of the
/// chain its check refused. The exit code: a failure when no map was made or the
/// jump was refused, as a boot's would be.
int drawMap(Attempt& attempt, const std::string& path, OutputPage& page, InfoOutcome& outcome) {
    const char16_t* failure = nullptr;
    (void)sandbox::runUntilSwitch([&] { failure = attempt.runTo(AttemptStop::atJump); });
    std::string message;
    bool drawn = drawMapOfJump(path, message);
    page.say(message);
    if (drawn) outcome.map = path;
    outcome.refusal = refusalReport();
    if (failure != nullptr) {
        page.release();
        std::fprintf(stderr, "tembrel: %s", host::toUtf8(failure).c_str());
    }
    return drawn && failure == nullptr ? 0 : 1;
}

/// The boot's own staging with the boot controller's components, then what it
/// found; the exit code.
int stage(BootMenu& menu, OutputPage& page, const std::string& kernel, const InfoChoice& choice) {
    Attempt attempt(menu, BootController::instance(), true);
    if (attempt.runTo(AttemptStop::afterStaging) != nullptr) return 1;
    sandbox::Machine& machine = sandbox::machine();
    std::optional<KernelFacts> facts = kernelFacts(machine);
    if (!facts) {
        std::fputs("tembrel: the loader staged no range of the kernel\n", stderr);
        return 1;
    }
    if (!choice.json) page.say(factsText(*facts, machine.profile));
    InfoOutcome outcome;
    int status = choice.map.empty() ? 0 : drawMap(attempt, choice.map, page, outcome);
    if (choice.json) std::fputs(factsJson(kernel, *facts, machine.profile, outcome).c_str(), stdout);
    return status;
}

}  // namespace

int showKernelInfo(const std::string& kernel, const InfoChoice& choice) {
    std::filesystem::path path = std::filesystem::absolute(kernel);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        std::fprintf(stderr, "tembrel: no kernel file \"%s\"\n", kernel.c_str());
        return 1;
    }
    // The kernel goes into the machine as a boot of a host kernel puts it there.
    std::vector<std::string> edits;
    std::string refusal;
    if (!holdDirectFiles({kernel, ""}, edits, refusal)) {
        std::fprintf(stderr, "tembrel: %s\n", refusal.c_str());
        return 1;
    }
    OutputPage page(choice.json);
    BootMenu& menu = *BootMenu::instance();
    lookAt(menu.preferences, host::fromUtf8(path.filename().string()));
    int status = 0;
    {
        ScopedLink<ConsolePageLink> shown(menu.consoleTab, &page);
        status = stage(menu, page, kernel, choice);
    }
    if (status != 0) page.release();
    return status;
}

namespace {

class Info final : public Command {
public:
    Info()
        : Command("info", "show what the loader would stage for a kernel",
                  "Examples (in the build tree's demo folder):\n"
                  "  tembrel info korvel.gz\n"
                  "  tembrel info korvel.gz --machine ws003sh --map staging.svg\n"
                  "  tembrel info korvel.gz --machine jornada720 --json\n") {}

    void addOptions(CLI::App& command, frontend::MachineChoice& machine) override {
        addMachineOptions(command, machine, {frontend::OptionCommands::all});
        command.add_option("KERNEL", kernel, "an ELF kernel file, plain or gzip")->required();
        command.add_option("--map", choice.map,
                           "also prepare the jump and draw the staging map to FILE.svg or FILE.png, conflicts in "
                            "red; a chain the jump refuses fails")
            ->check(mapPathProblem);
        command.add_flag("--json", choice.json, "print the entry point, the span and the fit as JSON");
    }
    int run() override { return showKernelInfo(kernel, choice); }

private:
    std::string kernel;
    InfoChoice choice;
};

}  // namespace

std::unique_ptr<Command> infoCommand() { return std::make_unique<Info>(); }
