#include "cli/Terminal.h"

#include "console/Console.h"
#include "host/CodePage.h"
#include "host/posix/TerminalQuery.h"

namespace {
constexpr int progressSteps = 11;
}  // namespace

std::string asDiagnostic(const std::string& text) {
    std::string prefixed;
    bool lineStart = true;
    for (char c : text) {
        if (lineStart) prefixed += "tembrel: ";
        prefixed += c;
        lineStart = c == '\n';
    }
    return prefixed;
}

Terminal::Terminal(bool logToFile, bool quiet)
    : logToFile_(logToFile), quiet_(quiet), drawsBar_(!quiet && host::standardOutputTakesCursorControls()) {}

Terminal::~Terminal() { endProgress(); }

void Terminal::progress(const char* label) {
    // The bar shows the step; its Console line then goes only to the log file.
    progressLine_ = drawsBar_;
    Console::instance()->print(u"[progress] %S\n", label);
    progressLine_ = false;
    if (position_ < progressSteps) ++position_;
    eraseBar();
    drawBar();
}

void Terminal::progressReset() {
    position_ = 0;
    eraseBar();
}

void Terminal::endProgress() {
    eraseBar();
    drawsBar_ = false;
}

void Terminal::print(const char16_t* text, bool windowOnly) {
    if (logSays_ != nullptr) {
        *logSays_ += host::toUtf8(text);
        return;
    }
    if (!windowOnly && logToFile_) {
        std::string said;
        bool logged = (log_.isOpen() || openLog(said)) && writeLog(text, said);
        if (logged) return;
        logLost(said);
    }
    std::string line = host::toUtf8(text);
    if (quiet_) stepLines_ = line.rfind("[progress]", 0) == 0 ? "" : stepLines_ + line;
    if (!progressLine_) show(line);
}

bool Terminal::openLog(std::string& said) {
    logSays_ = &said;
    bool opened = log_.open(u"bootlog.txt", *this);
    logSays_ = nullptr;
    if (opened) show(said);
    // Without a box to untick, a log that cannot be made is said in a line.
    else if (said.empty()) said = "can't create log file " + host::toUtf8(log_.path()) + "\n";
    return opened;
}

bool Terminal::writeLog(const char16_t* text, std::string& said) {
    logSays_ = &said;
    bool written = log_.write(text, *this);
    logSays_ = nullptr;
    return written;
}

// Said once; the rest of the run stays on the screen, and its status is a failure.
void Terminal::logLost(const std::string& said) {
    logToFile_ = false;
    outputLost_ = true;
    complain(said.empty() ? "can't write log file bootlog.txt\n" : said);
}

void Terminal::show(const std::string& text) {
    if (!quiet_) write(stdout, text);
}

void Terminal::ask(const std::string& text) { write(stdout, text); }

void Terminal::showKernelOutput(const std::string& text) { write(stdout, text); }

void Terminal::complain(const std::string& text) { write(stderr, asDiagnostic(text)); }

void Terminal::refuse(const std::string& text) {
    if (quiet_) complain(stepLines_);
    stepLines_.clear();
    complain(text);
}

/// The bar is taken off before any text and drawn again only at the start of a line,
/// so that it never covers or erases a line half printed.
void Terminal::write(std::FILE* stream, const std::string& text) {
    if (text.empty()) return;
    eraseBar();
    if (stream != stdout) std::fflush(stdout);
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
    atLineStart_ = text.back() == '\n';
    drawBar();
}

void Terminal::eraseBar() {
    if (!barShown_) return;
    std::fputs("\r\033[K", stdout);
    std::fflush(stdout);
    barShown_ = false;
}

void Terminal::drawBar() {
    if (!drawsBar_ || !atLineStart_ || position_ == 0 || barShown_) return;
    std::string bar = "[" + std::string(static_cast<std::size_t>(position_), '#') +
                      std::string(static_cast<std::size_t>(progressSteps - position_), ' ') + "] " +
                      std::to_string(position_) + "/" + std::to_string(progressSteps);
    std::fputs(bar.c_str(), stdout);
    std::fflush(stdout);
    barShown_ = true;
}
