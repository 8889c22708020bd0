// A Console page that keeps what the file sources print about each open, to be
// shown only when a command fails.
#pragma once

#include <string>

#include "boot/WindowLinks.h"
#include "host/CodePage.h"

class KeptPage : public ConsolePageLink {
public:
    void print(const char16_t* text, bool) override { kept += host::toUtf8(text); }
    std::string kept;
};
