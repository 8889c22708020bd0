/*
 * Turns each tab page into a modeless dialog, made from a named template and placed as a child of
 * the tab control. dispatcher binds the dialog to its TabPage through DWLP_USER at WM_INITDIALOG.
 * init, which derived pages call first from their own init, inserts the page's tab with the page
 * as its lParam, fits the rectangle to the tab control's display area, and hides the page until
 * show is called.
 */
#include "menu/TabPage.h"

#include <commctrl.h>

#include "menu/Application.h"
#include "menu/Controls.h"
#include "menu/SystemCallback.h"

TabPage::TabPage(Application& application, TabControl& tabControl, const wchar_t* templateName, int index)
    : Window(application, tabControl.hwnd()),
      tabControl_(tabControl),
      templateName_(templateName),
      rect_(tabControl.layout()),
      index_(index) {}

TabPage::~TabPage() {
    // Detached first, so that messages of the dying dialog find no page.
    if (window_ != nullptr) {
        SetWindowLongPtrW(window_, DWLP_USER, 0);
        DestroyWindow(window_);
    }
}

bool TabPage::create(const CREATESTRUCTW*) {
    HRSRC found = FindResourceW(application_.instance, templateName_, MAKEINTRESOURCEW(5));  // a dialog
    HGLOBAL loaded = found != nullptr ? LoadResource(application_.instance, found) : nullptr;
    auto* dialogTemplate = loaded != nullptr ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
    if (dialogTemplate == nullptr) return false;
    CreateDialogIndirectParamW(application_.instance, dialogTemplate, parent_, systemCallback<dispatcher>,
                               reinterpret_cast<LPARAM>(this));
    // init sets window_ during the WM_INITDIALOG that runs inside CreateDialogIndirectParamW, so a
    // null window_ here means the dialog was not made.
    return window_ != nullptr;
}

bool TabPage::dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            init(dialog);
            // Returning true lets the system give the focus to the dialog's first tab stop.
            return true;
        case WM_COMMAND:
            command(LOWORD(wParam), HIWORD(wParam));
            return true;
        default:
            return false;
    }
}

void TabPage::init(HWND dialog) {
    window_ = dialog;
    TCITEMW item{};
    item.mask = TCIF_IMAGE | TCIF_PARAM;
    item.iImage = index_;
    item.lParam = reinterpret_cast<LPARAM>(this);
    SendMessageW(parent_, TCM_INSERTITEMW, static_cast<WPARAM>(index_), reinterpret_cast<LPARAM>(&item));
    // FALSE turns the tab control's rectangle into its display area below the tabs.
    SendMessageW(parent_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rect_));
    hide();
}

void TabPage::command(WORD, WORD) {}

void TabPage::hide() { ShowWindow(window_, SW_HIDE); }

void TabPage::show() {
    MoveWindow(window_, rect_.left, 0, rect_.right - rect_.left, rect_.bottom - rect_.top, TRUE);
    ShowWindow(window_, SW_SHOW);
}

INT_PTR CALLBACK TabPage::dispatcher(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    TabPage* page;
    if (message == WM_INITDIALOG) {
        page = reinterpret_cast<TabPage*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    } else {
        page = reinterpret_cast<TabPage*>(GetWindowLongPtrW(dialog, DWLP_USER));
    }
    // Messages that arrive before WM_INITDIALOG, or after the destructor has detached the page,
    // find no page and get FALSE.
    return page != nullptr ? page->dialogProc(dialog, message, wParam, lParam) : FALSE;
}
