#include "cli/MessageBoxes.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <optional>
#include <string>

#include "host/CodePage.h"
#include "host/posix/TerminalQuery.h"
#include "platform/ui.h"
#include "sandbox/machine/Machine.h"

namespace {

bool isQuestion(const sandbox::MessageBoxRecord& box) { return (box.style & 0x0F) == platform::boxYesNo; }

/// A box with the stop sign says why the boot failed.
bool isFailure(const sandbox::MessageBoxRecord& box) { return (box.style & 0xF0) == platform::boxIconStop; }

/// Yes or No for y, yes, n or no in any case, around blanks; nothing for other text.
std::optional<bool> answerIn(std::string line) {
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    line.erase(std::find_if_not(line.rbegin(), line.rend(), blank).base(), line.end());
    line.erase(line.begin(), std::find_if_not(line.begin(), line.end(), blank));
    std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return std::tolower(c); });
    if (line == "y" || line == "yes") return true;
    if (line == "n" || line == "no") return false;
    return std::nullopt;
}

/// Reads the answer to `question` from standard input. A person at a terminal is
/// asked again after text that is no answer; piped input has one line for it, since
/// guessing past a wrong line could answer the next question with it. Nothing, with
/// `why` set, when input ends or holds no answer.
std::optional<bool> readAnswer(Terminal& terminal, const std::string& question, std::string& why) {
    bool person = host::standardInputIsTerminal();
    for (;;) {
        if (person) terminal.ask("  answer [y/n]: ");
        std::string line;
        if (!std::getline(std::cin, line)) {
            why = "standard input ended before the question \"" + question + "\" was answered";
            return std::nullopt;
        }
        if (std::optional<bool> answer = answerIn(line)) return answer;
        if (!person) {
            if (line.size() > 40) line = line.substr(0, 40) + "...";
            why = "\"" + line + "\" on standard input is no answer to \"" + question + "\" (y, yes, n or no)";
            return std::nullopt;
        }
    }
}

/// The box with its caption: a failure as one, a question to be asked even when quiet.
void showBox(Terminal& terminal, const sandbox::MessageBoxRecord& box, const std::string& text, bool asked) {
    std::string line = "[" + host::toUtf8(box.caption) + "] " + text + "\n";
    if (isFailure(box)) {
        terminal.refuse(line);
    } else if (asked) {
        terminal.ask(line);
    } else {
        terminal.show(line);
    }
}

}  // namespace

void answerBoxesOnTerminal(Terminal& terminal, std::optional<bool> standing, Answers& answers) {
    sandbox::machine().callbacks.boxPolicy = [&terminal, standing, &answers](const sandbox::MessageBoxRecord& box) {
        std::string text = host::toUtf8(box.text);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        // Once a question went unanswered the boot stops; No ends it at any question.
        bool asked = isQuestion(box) && !standing && answers.unanswered.empty();
        showBox(terminal, box, text, asked);
        if (!isQuestion(box)) return platform::answerOk;
        std::replace(text.begin(), text.end(), '\n', ' ');
        std::optional<bool> yes = standing;
        if (asked) yes = readAnswer(terminal, text, answers.unanswered);
        if (!yes) return platform::answerNo;
        terminal.show(*yes ? "  -> Yes\n" : "  -> No\n");
        if (!*yes) answers.declined = text;
        return *yes ? platform::answerYes : platform::answerNo;
    };
}
