/*
 * Drives the boot menu's real root window on the test thread against the sandbox machine.
 * openWindow registers the common controls and the window class, creates the root window and
 * installs a boot hook that only counts calls. pump and pumpUntil then hand each queued message to
 * the application's handleMessage. BoxAnswerer polls on its own thread for a visible dialog-class
 * window, records its caption and text, and posts a button press. That lets a message box's modal
 * loop on the test thread end without anyone there. pressKey and click inject input and pump
 * before returning, so a test sees the effects at once.
 */
#include "tests/menu/WindowTest.h"

#include <commctrl.h>

#include "boot/BootMenu.h"
#include "host/win32/HostWindow.h"
#include "menu/MessageLoop.h"
#include "sandbox/machine/Machine.h"

// Reset in the constructor so each test counts its own boots from 0.
int WindowTest::boots = 0;

namespace {

// The boot hook set by openWindow; the argument is ignored and only the call is counted.
void recordBoot(std::uint32_t) { ++WindowTest::boots; }

std::wstring windowText(HWND window) {
    wchar_t buffer[1024];
    int length = GetWindowTextW(window, buffer, 1024);
    // GetWindowTextW returns 0 for an empty or failed read, and a longer text is cut to 1023
    // characters.
    return std::wstring(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
}

}  // namespace

// The polling thread starts while the object is being built, so boxes shown right after
// construction are answered.
BoxAnswerer::BoxAnswerer(int answer) : answer_(answer), thread_([this] { run(); }) {}

BoxAnswerer::~BoxAnswerer() {
    // Set before the join, because both loops in run check stop_ and would otherwise never end.
    stop_ = true;
    thread_.join();
}

std::vector<std::wstring> BoxAnswerer::seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy under the lock, since run appends from the other thread.
    return seen_;
}

void BoxAnswerer::run() {
    while (!stop_) {
        // A message box is the only top-level dialog of the program.
        HWND box = FindWindowW(L"#32770", nullptr);
        if (box == nullptr || !IsWindowVisible(box)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // The caption, then the text of the child control with ID 0xFFFF, joined by ": ".
        std::wstring seen = windowText(box) + L": " + windowText(GetDlgItem(box, 0xFFFF));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            seen_.push_back(seen);
        }
        // A box with only OK is dismissed with OK.
        int button = GetDlgItem(box, IDYES) != nullptr ? answer_ : IDOK;
        PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
        while (!stop_ && IsWindow(box)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

WindowTest::WindowTest(std::string_view profileKey) : SandboxTest(profileKey) {
    boots = 0;
    addStorageCard("Storage Card");
    // Sandbox message boxes become real host boxes here, which is what lets BoxAnswerer find and
    // answer them.
    machine.callbacks.boxPolicy = [](const sandbox::MessageBoxRecord& box) {
        return host::showMessageBox(box.owner, box.text.c_str(), box.caption.c_str(), box.style);
    };
}

WindowTest::~WindowTest() {
    application.reset();
    pump();
}

void WindowTest::setDisplay(int width, int height, int dpi) {
    machine.displayWidth = width;
    machine.displayHeight = height;
    machine.displayDpi = dpi;
}

void WindowTest::openWindow() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    BootMenu* menu = BootMenu::instance();
    // Must run before the root window is created, so the bar, tab, progress and up-down classes
    // exist when the pages make their controls.
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_BAR_CLASSES | ICC_TAB_CLASSES | ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    application = std::make_unique<Application>(instance);
    application->rootWindow = std::make_unique<RootWindow>(*application);
    // ASSERT in a void method only returns from openWindow, so the test body continues with no
    // root window.
    ASSERT_TRUE(registerRootWindowClass(instance));
    ASSERT_TRUE(root().create(nullptr));
    menu->setBootHook(recordBoot, 0);
    pump();
}

// Drains the queue without blocking. WM_QUIT does not stop the drain: its wParam is kept in
// quitCode, and later messages still reach the application.
void WindowTest::pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quitCode = static_cast<int>(message.wParam);
            continue;
        }
        handleMessage(*application, message);
    }
}

// done is checked before any wait, so a condition that already holds returns true without pumping.
// Between checks the thread sleeps until input arrives or 20 ms pass. false means the timeout
// passed first.
bool WindowTest::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        pump();
    }
    return true;
}

void WindowTest::pressKey(HWND window, WPARAM key, bool shift) {
    BYTE keys[256];
    GetKeyboardState(keys);
    // The Shift bit goes into the thread's keyboard state before the key is posted and stays set
    // while pump runs the handler, so GetKeyState inside the handler sees it.
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    // lParam 1 is a repeat count of one.
    PostMessageW(window, WM_KEYDOWN, key, 1);
    pump();
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
}

void WindowTest::click(HWND button) {
    SendMessageW(button, BM_CLICK, 0, 0);
    // BM_CLICK is sent and handled at once; pump handles whatever the click posted.
    pump();
}

std::wstring WindowTest::text(HWND window) { return windowText(window); }
