// What a benchmark needs around one boot in its own process: the Console page's text,
// and the boot loader's singletons ended before the machine whose heap they took.
#pragma once

#include <string>

#include "boot/BootController.h"
#include "boot/BootMenu.h"
#include "boot/WindowLinks.h"
#include "console/Console.h"
#include "console/SerialConsole.h"

class TranscriptPage : public ConsolePageLink {
public:
    void print(const char16_t* text, bool) override { transcript += text; }
    std::u16string transcript;
};

/// Ends the boot loader's singletons while the machine whose heap they took stands.
inline void forgetBoot() {
    BootController::destroyInstance();
    Console::destroyInstance();
    BootMenu::destroyInstance();
    SerialConsole::forgetPort();
}
