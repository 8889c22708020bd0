// The headless front end's window: Console page and root window on the terminal.
//
// Standard output carries the boot's own output: the Console, the message boxes, the
// front end's account of the run and the kernel's output. Diagnostics and failures
// go to standard error, each line prefixed "tembrel: ", so that they are seen when
// the boot's output is piped. The progress bar is drawn on standard output when that
// is a terminal that takes cursor controls, on a line of its own.
#pragma once

#include <cstdio>
#include <string>

#include "boot/WindowLinks.h"
#include "boot/LogFile.h"

/// `text` with every line prefixed "tembrel: ", as diagnostics are.
std::string asDiagnostic(const std::string& text);

class Terminal : public RootWindowLink, public ConsolePageLink {
public:
    /// `logToFile`: the Console page's "save to file", writing "bootlog.txt".
    /// `quiet`: show only the kernel's output, the questions asked and failures.
    Terminal(bool logToFile, bool quiet);
    /// Leaves no bar behind on the screen.
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Root window.
    void progress(const char* label) override;
    void progressReset() override;
    platform::WindowHandle handle() override { return this; }

    // Console page.
    void print(const char16_t* text, bool windowOnly) override;

    /// A line of the front end's own account of the boot (a message box, a report).
    void show(const std::string& text);
    /// What the user must see to answer a question, even when quiet.
    void ask(const std::string& text);
    /// The kernel's own output.
    void showKernelOutput(const std::string& text);
    /// A warning or a failure, to standard error, every line prefixed "tembrel: ".
    void complain(const std::string& text);
    /// A failure that ends the boot, as complain(); when quiet, the Console lines of
    /// the step it ended go before it, since they hold its reason.
    void refuse(const std::string& text);

    /// Takes the bar off the screen for good: the boot it measured is over.
    void endProgress();

    /// True when the log file could not be made or did not take what was written.
    bool outputLost() const { return outputLost_; }

private:
    void write(std::FILE* stream, const std::string& text);
    /// Opens or writes the log; what the log file says of itself goes to `said`.
    bool openLog(std::string& said);
    bool writeLog(const char16_t* text, std::string& said);
    /// The log is given up: said on standard error, and the run fails.
    void logLost(const std::string& said);
    void eraseBar();
    void drawBar();

    bool logToFile_;
    bool quiet_;
    LogFile log_;
    bool outputLost_ = false;
    std::string* logSays_ = nullptr;  // set while the log file is at work
    std::string stepLines_;           // when quiet: the Console lines since the last step
    bool drawsBar_;
    bool barShown_ = false;
    bool atLineStart_ = true;  // where the last text written left the cursor
    bool progressLine_ = false;  // the Console line of a step is being printed
    int position_ = 0;
};
