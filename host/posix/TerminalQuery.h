// Whether the front end talks to a person.
#pragma once

namespace host {

bool standardInputIsTerminal();
bool standardOutputIsTerminal();

/// Standard output is a terminal that takes cursor controls: TERM names one, and
/// not "dumb".
bool standardOutputTakesCursorControls();

}  // namespace host
