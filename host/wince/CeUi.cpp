// User-interface role over coredll.dll.
#include "host/wince/Coredll.h"
#include "host/wince/ProgramInstance.h"
#include "platform/ui.h"

namespace platform {

std::int32_t messageBox(WindowHandle owner, const char16_t* text, const char16_t* caption, std::uint32_t style) {
    return MessageBoxW(owner, text, caption, style);
}

void updateWindow(WindowHandle window) { UpdateWindow(window); }

std::int32_t loadString(std::uint32_t id, char16_t* buffer, std::int32_t capacity) {
    return LoadStringW(wince::programInstance(), id, buffer, capacity);
}

}  // namespace platform
