/*
 * Answers whether standard input and output are terminals, and whether output can take cursor
 * controls.
 */
#include "host/posix/TerminalQuery.h"

#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace host {

bool standardInputIsTerminal() { return ::isatty(STDIN_FILENO) != 0; }
bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) != 0; }

bool standardOutputTakesCursorControls() {
    const char* term = std::getenv("TERM");
    // An unset or empty TERM counts the same as dumb.
    return standardOutputIsTerminal() && term != nullptr && *term != 0 && std::string_view(term) != "dumb";
}

}  // namespace host
