// Message boxes on the terminal: each is shown with its caption; a question is
// answered by the user's standing answer (--yes, --no), else by a line of standard
// input, typed or piped.
#pragma once

#include <optional>
#include <string>

#include "cli/Terminal.h"

/// How the boot's questions went, for its last line and its exit code.
struct Answers {
    /// Why a question got no answer (input ended, or held none); the boot stopped there.
    std::string unanswered;
    /// The question answered No, if one was.
    std::string declined;
};

/// Installs the policy on the sandbox machine. `standing` is --yes or --no, if given;
/// `answers` is kept up to date while the boot runs.
void answerBoxesOnTerminal(Terminal& terminal, std::optional<bool> standing, Answers& answers);
