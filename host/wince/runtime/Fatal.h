// The end of the program on a failure the C++ runtime cannot return from.
#pragma once

namespace wince {

/// Shows `text` in a message box and ends the program's thread (and so the program).
[[noreturn]] void fatal(const char16_t* text);

}  // namespace wince
