#include "cli/MessageBoxes.h"

#include <cstdio>
#include <iostream>
#include <string>
#include "host/posix/TerminalQuery.h"

#include "host/CodePage.h"
#include "platform/ui.h"
#include "sandbox/machine/Machine.h"

namespace {

bool isQuestion(const sandbox::MessageBoxRecord& box) { return (box.style & 0x0F) == platform::boxYesNo; }

/// A box with the stop sign says why the boot failed.
bool isFailure(const sandbox::MessageBoxRecord& box) { return (box.style & 0xF0) == platform::boxIconStop; }

/// Asks on the terminal until the answer is yes or no; end of input counts as no.
bool ask(Terminal& terminal) {
    for (;;) {
        terminal.ask("  answer [y/n]: ");
        std::string line;
        if (!std::getline(std::cin, line)) return false;
        if (line == "y" || line == "yes") return true;
        if (line == "n" || line == "no") return false;
    }
}

/// The box with its caption: a failure as one, a question to be asked even when quiet.
void showBox(Terminal& terminal, const sandbox::MessageBoxRecord& box, bool asked) {
    std::string text = host::toUtf8(box.text);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    std::string line = "[" + host::toUtf8(box.caption) + "] " + text + "\n";
    if (isFailure(box)) {
        terminal.complain(line);
    } else if (asked) {
        terminal.ask(line);
    } else {
        terminal.show(line);
    }
}

}  // namespace

void answerBoxesOnTerminal(Terminal& terminal, std::optional<bool> standing) {
    bool interactive = host::standardInputIsTerminal();
    sandbox::machine().callbacks.boxPolicy = [&terminal, standing, interactive](const sandbox::MessageBoxRecord& box) {
        bool asked = isQuestion(box) && !standing && interactive;
        showBox(terminal, box, asked);
        if (!isQuestion(box)) return platform::answerOk;
        bool yes = standing.value_or(true);
        if (asked) yes = ask(terminal);
        terminal.show(yes ? "  -> Yes\n" : "  -> No\n");
        return yes ? platform::answerYes : platform::answerNo;
    };
}
