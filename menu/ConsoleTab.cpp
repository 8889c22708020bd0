/*
 * Runs the boot menu's console page, with an edit control that lines are appended to, a log file
 * that can take them instead, and buttons that set debug flags or run debug hooks. print sends
 * text to the log while logging is on and falls back to the window when the log fails.
 * showInWindow converts line ends for the edit control and appends the text at its end.
 */
#include "menu/ConsoleTab.h"

#include <cstdint>
#include <memory>
#include <new>

#include "boot/BootMenu.h"
#include "boot/Preferences.h"
#include "menu/DesignUnits.h"
#include "menu/DialogItems.h"
#include "menu/ResourceIds.h"
#include "menu/WideText.h"

namespace {

// Passed to EM_FMTLINES so that the edit control inserts soft line breaks where it wraps lines.
constexpr WPARAM softLineBreaks = 1;

}  // namespace

ConsoleTab::ConsoleTab(Application& application, TabControl& tabControl)
    : TabPage(application, tabControl, L"WConsole", consolePage) {}

void ConsoleTab::init(HWND dialog) {
    TabPage::init(dialog);
    text_ = GetDlgItem(dialog, IDC_CONSOLE_TEXT);
    placeConsoleText();
    SendMessageW(text_, EM_FMTLINES, softLineBreaks, 0);
    // A long session must not silently stop showing text at the edit's default limit.
    SendMessageW(text_, EM_SETLIMITTEXT, 0, 0);
    logName_ = GetDlgItem(dialog, IDC_LOG_NAME);
    SetWindowTextW(logName_, L"bootlog.txt");
    // Logging starts off, and the name field is enabled only while logging is on.
    logToFile_ = false;
    EnableWindow(logName_, FALSE);
}

void ConsoleTab::command(WORD id, WORD) {
    BootMenu& menu = *BootMenu::instance();
    if (id >= IDC_DEBUG_FLAG0 && id <= IDC_DEBUG_FLAG7) {
        // The flag IDs must be consecutive, because the offset from IDC_DEBUG_FLAG0 is the bit:
        // the sixth box sets bit 5.
        std::uint32_t bit = 1u << (id - IDC_DEBUG_FLAG0);
        if (isChecked(dialog(), id)) {
            menu.debugFlags |= bit;
        } else {
            menu.debugFlags &= ~bit;
        }
    } else if (id >= IDC_DEBUG_HOOK0 && id <= IDC_DEBUG_HOOK3) {
        const DebugHook& hook = menu.debugHooks[id - IDC_DEBUG_HOOK0];
        // A hook with no routine does nothing; the routine gets only the low 8 flag bits.
        if (hook.routine != nullptr) hook.routine(hook.argument, menu.debugFlags & 0xFF);
    } else if (id == IDC_SAVE_TO_FILE) {
        setLogToFile(isChecked(dialog(), IDC_SAVE_TO_FILE));
    }
}

void ConsoleTab::print(const char16_t* text, bool windowOnly) {
    if (!windowOnly && logToFile_) {
        wchar_t name[Preferences::textUnits];
        // The name is read at every print but used only while the log is not yet open. Text
        // written to the log is not shown in the window.
        GetWindowTextW(logName_, name, Preferences::textUnits);
        // A log the card cannot take is given up like one that cannot be made: the
        // text goes to the window instead of nowhere.
        if ((log_.isOpen() || log_.open(utf16(name), *this)) && log_.write(text, *this)) return;
        setLogToFile(false);
        CheckDlgButton(dialog(), IDC_SAVE_TO_FILE, BST_UNCHECKED);
    }
    showInWindow(text);
}

void ConsoleTab::placeConsoleText() {
    using namespace designUnits;
    int width = fromPixelsX(rect().right - rect().left);
    int height = fromPixelsY(rect().bottom - rect().top);
    MoveWindow(text_, toPixelsX(5), toPixelsY(60), toPixelsX(width - 10), toPixelsY(height - 60), TRUE);
}

void ConsoleTab::showInWindow(const char16_t* text) {
    std::size_t length = 0;
    std::size_t lineFeeds = 0;
    // Each \n becomes \r\n for the edit control, so the buffer needs one extra unit per line feed.
    // Example: u"a\nb" has 3 units and one line feed, giving 5 units with the terminator.
    for (; text[length] != 0; ++length) lineFeeds += text[length] == u'\n';
    std::unique_ptr<wchar_t[]> converted(new (std::nothrow) wchar_t[length + lineFeeds + 1]);
    // If the buffer cannot be allocated, the text is not shown in the window.
    if (!converted) return;
    wchar_t* out = converted.get();
    for (const char16_t* c = text; *c != 0; ++c) {
        if (*c == u'\n') *out++ = L'\r';
        *out++ = static_cast<wchar_t>(*c);
    }
    *out = 0;
    // An empty selection at the end makes EM_REPLACESEL append; the caret is then scrolled into
    // view and the control repainted at once.
    LRESULT end = SendMessageW(text_, WM_GETTEXTLENGTH, 0, 0);
    SendMessageW(text_, EM_SETSEL, static_cast<WPARAM>(end), end);
    SendMessageW(text_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(converted.get()));
    SendMessageW(text_, EM_SCROLLCARET, 0, 0);
    UpdateWindow(text_);
}

void ConsoleTab::setLogToFile(bool on) {
    logToFile_ = on;
    EnableWindow(logName_, on);
}
