/*
 * Shows the boot preferences on the Options page and writes them back. init copies the BootMenu's
 * preferences into the check boxes, the seconds edit with its up-down arrows, and the
 * extra-options edit; collect copies the controls back. The seconds controls are enabled only
 * while the auto-boot box is ticked. A stored count of 0 stands for auto-boot off, so collect
 * stores 0 whenever the box is clear.
 */
#include "menu/OptionTab.h"

#include <commctrl.h>

#include <iterator>

#include "boot/BootMenu.h"
#include "console/format.h"
#include "menu/Application.h"
#include "menu/DesignUnits.h"
#include "menu/DialogItems.h"
#include "menu/ResourceIds.h"
#include "menu/WideText.h"

namespace {

constexpr DWORD upDownStyle = 0x50800006;  // child, visible, border, right of its buddy, buddy holds an integer
constexpr int secondsLow = 1;
constexpr int secondsHigh = 60;
constexpr int secondsStart = 30;
constexpr int secondsUnits = 32;
constexpr int extraOptionsUnits = 256;

}  // namespace

OptionTab::OptionTab(Application& application, TabControl& tabControl)
    : TabPage(application, tabControl, L"WOption", optionPage) {}

void OptionTab::init(HWND dialog) {
    TabPage::init(dialog);
    const Preferences& p = BootMenu::instance()->preferences;
    seconds_ = GetDlgItem(dialog, IDC_AUTO_BOOT_SECONDS);
    // The up-down must exist before enableSeconds, which enables or disables it. Its starting
    // position of 30 is overwritten just below when a count is stored.
    createUpDown();
    setChecked(dialog, IDC_AUTO_BOOT, p.autoBootSeconds != 0);
    // Reads the auto-boot box, so it has to follow the setChecked above.
    enableSeconds();
    if (p.autoBootSeconds != 0) {
        char16_t text[16];
        console::format(text, std::size(text), u"%d", static_cast<int>(p.autoBootSeconds));
        SetWindowTextW(seconds_, wide(text));
    }
    setChecked(dialog, IDC_REVERSE_VIDEO, p.reverseVideo);
    setChecked(dialog, IDC_PAUSE_BEFORE_BOOT, p.pauseBeforeBoot);
    setChecked(dialog, IDC_LOAD_DEBUG_INFO, p.loadDebugInfo);
    setChecked(dialog, IDC_SAFETY_MESSAGE, p.safetyMessage);
    SetDlgItemTextW(dialog, IDC_EXTRA_OPTIONS, wide(p.extraKernelOptions));
}

void OptionTab::command(WORD id, WORD) {
    if (id == IDC_AUTO_BOOT) enableSeconds();
}

void OptionTab::collect() {
    Preferences& p = BootMenu::instance()->preferences;
    HWND d = dialog();
    if (isChecked(d, IDC_AUTO_BOOT)) {
        wchar_t seconds[secondsUnits];
        GetWindowTextW(seconds_, seconds, secondsUnits);
        // readDecimal skips leading blanks and clamps to the 32-bit range. Text with no digits
        // reads as 0, which RootWindow::create treats as no countdown.
        p.autoBootSeconds = static_cast<std::int32_t>(readDecimal(seconds));
    } else {
        p.autoBootSeconds = 0;
    }
    p.reverseVideo = isChecked(d, IDC_REVERSE_VIDEO);
    p.pauseBeforeBoot = isChecked(d, IDC_PAUSE_BEFORE_BOOT);
    p.loadDebugInfo = isChecked(d, IDC_LOAD_DEBUG_INFO);
    p.safetyMessage = isChecked(d, IDC_SAFETY_MESSAGE);
    wchar_t options[extraOptionsUnits];
    // Text longer than 255 units is cut there, leaving room for the terminating null.
    GetDlgItemTextW(d, IDC_EXTRA_OPTIONS, options, extraOptionsUnits);
    setRecordText(p.extraKernelOptions, utf16(options));
}

void OptionTab::createUpDown() {
    using namespace designUnits;
    upDown_ = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, upDownStyle, toPixelsX(80), toPixelsY(0), toPixelsX(50),
                              toPixelsY(50), dialog(),
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_AUTO_BOOT_UPDOWN)),
                              application_.instance, nullptr);
    SendMessageW(upDown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(seconds_), 0);
    SendMessageW(upDown_, UDM_SETRANGE32, secondsLow, secondsHigh);
    SendMessageW(upDown_, UDM_SETPOS32, 0, secondsStart);
}

void OptionTab::enableSeconds() {
    BOOL on = isChecked(dialog(), IDC_AUTO_BOOT);
    EnableWindow(seconds_, on);
    EnableWindow(upDown_, on);
}
