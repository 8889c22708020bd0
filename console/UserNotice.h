// What the Parts tell the user beside the Console's messages: lines for the window's
// Console page, whatever console is current, and message boxes. The boot core
// implements it over the window and hands it down, so that no Part below it knows
// the window or the settings that decide what is shown.
#pragma once

class UserNotice {
public:
    virtual ~UserNotice() = default;

    /// Shows `text` on the window's Console page; dropped while there is none.
    virtual void print(const char16_t* text) = 0;
    /// A "WARNING" box with `text` for the user to dismiss; the window is redrawn after it.
    virtual void warning(const char16_t* text) = 0;
    /// An "Information" box with `text`, shown only while the user wants the safety
    /// messages; the window is redrawn after it.
    virtual void information(const char16_t* text) = 0;
};
