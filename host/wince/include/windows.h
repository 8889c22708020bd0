// The Windows CE API as the window (menu/) uses it: the types, records, values and
// functions of coredll.dll that it names, declared for the handheld program. Windows
// CE has no SetWindowLongPtr and makes LockResource, CheckDlgButton and
// IsDlgButtonChecked macros; they are the same here. Wide text is UTF-16, so the
// window's code is compiled with -fshort-wchar.
#pragma once

#include <cstdint>

#include "../Import.h"

static_assert(sizeof(wchar_t) == 2, "Windows CE's wide text is UTF-16: compile with -fshort-wchar");

// clang-format off
using BOOL = int;
using BYTE = unsigned char;
using WORD = unsigned short;
using SHORT = short;
using UINT = unsigned int;
using LONG = long;
using DWORD = unsigned long;
using ATOM = WORD;
using INT_PTR = int;
using UINT_PTR = unsigned int;
using LONG_PTR = long;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using LPVOID = void*;
using WCHAR = wchar_t;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;

struct HWND__; using HWND = HWND__*;
struct HINSTANCE__; using HINSTANCE = HINSTANCE__*;
struct HMENU__; using HMENU = HMENU__*;
struct HICON__; using HICON = HICON__*;
using HCURSOR = HICON;
struct HBRUSH__; using HBRUSH = HBRUSH__*;
struct HBITMAP__; using HBITMAP = HBITMAP__*;
struct HDC__; using HDC = HDC__*;
struct HRSRC__; using HRSRC = HRSRC__*;
struct HIMAGELIST__; using HIMAGELIST = HIMAGELIST__*;
using HGDIOBJ = void*;
using HGLOBAL = void*;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
#define CALLBACK
#define WINAPI

struct RECT { LONG left, top, right, bottom; };
struct POINT { LONG x, y; };
struct SIZE { LONG cx, cy; };
struct MSG { HWND hwnd; UINT message; WPARAM wParam; LPARAM lParam; DWORD time; POINT pt; };
struct WNDCLASSW {
    UINT style; WNDPROC lpfnWndProc; int cbClsExtra; int cbWndExtra; HINSTANCE hInstance;
    HICON hIcon; HCURSOR hCursor; HBRUSH hbrBackground; LPCWSTR lpszMenuName; LPCWSTR lpszClassName;
};
struct CREATESTRUCTW {
    LPVOID lpCreateParams; HINSTANCE hInstance; HMENU hMenu; HWND hwndParent; int cy, cx, y, x;
    LONG style; LPCWSTR lpszName; LPCWSTR lpszClass; DWORD dwExStyle;
};
struct PAINTSTRUCT { HDC hdc; BOOL fErase; RECT rcPaint; BOOL fRestore; BOOL fIncUpdate; BYTE rgbReserved[32]; };
struct NMHDR { HWND hwndFrom; UINT_PTR idFrom; UINT code; };
#pragma pack(push, 2)
struct DLGTEMPLATE { DWORD style; DWORD dwExtendedStyle; WORD cdit; short x, y, cx, cy; };
#pragma pack(pop)
static_assert(sizeof(MSG) == 28 && sizeof(WNDCLASSW) == 40 && sizeof(CREATESTRUCTW) == 48 && sizeof(PAINTSTRUCT) == 64);
static_assert(sizeof(DLGTEMPLATE) == 18);

#define LOWORD(value) (static_cast<WORD>(static_cast<DWORD>(value) & 0xFFFF))
#define HIWORD(value) (static_cast<WORD>(static_cast<DWORD>(value) >> 16))
#define MAKELPARAM(low, high) (static_cast<LPARAM>((static_cast<DWORD>(static_cast<WORD>(low))) | (static_cast<DWORD>(static_cast<WORD>(high)) << 16)))
#define MAKEINTRESOURCEW(id) (reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(static_cast<WORD>(id))))

// Window styles and messages.
inline constexpr DWORD WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000, WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);
inline constexpr UINT WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_ACTIVATE = 0x0006, WM_GETTEXTLENGTH = 0x000E,
                      WM_PAINT = 0x000F, WM_QUIT = 0x0012, WM_NOTIFY = 0x004E, WM_GETDLGCODE = 0x0087,
                      WM_KEYDOWN = 0x0100, WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111, WM_TIMER = 0x0113,
                      WM_LBUTTONDOWN = 0x0201, WM_ENTERMENULOOP = 0x0211, WM_EXITMENULOOP = 0x0212;
inline constexpr WPARAM WA_INACTIVE = 0;
inline constexpr int VK_TAB = 0x09, VK_SHIFT = 0x10, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28;
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001, DLGC_WANTTAB = 0x0002;
inline constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5;
inline constexpr UINT SWP_NOSIZE = 0x0001, SWP_NOZORDER = 0x0004;
inline constexpr int DWL_USER = 8, DWLP_USER = DWL_USER;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr UINT BST_UNCHECKED = 0, BST_CHECKED = 1, BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1;
inline constexpr UINT CB_ADDSTRING = 0x0143, CB_GETCURSEL = 0x0147, CB_SETCURSEL = 0x014E;
inline constexpr LRESULT CB_ERR = -1;
inline constexpr UINT EM_SETSEL = 0x00B1, EM_SCROLLCARET = 0x00B7, EM_REPLACESEL = 0x00C2, EM_SETLIMITTEXT = 0x00C5,
                      EM_FMTLINES = 0x00C8;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;

#define TEMBREL_IMPORT TEMBREL_DECLARE_IMPORT
#include "../window.inc"
#undef TEMBREL_IMPORT
// The calls the roles make too (host/wince/coredll.inc), with the window's types.
TEMBREL_DECLARE_IMPORT(BOOL, UpdateWindow, (HWND window))
TEMBREL_DECLARE_IMPORT(int, LoadStringW, (HINSTANCE instance, UINT id, LPWSTR buffer, int capacity))
TEMBREL_DECLARE_IMPORT(DWORD, GetLastError, ())

// GetKeyState answers a SHORT and RegisterClass an ATOM, which the imports return as words.
#define GetKeyState(key) static_cast<SHORT>(::GetKeyState(key))
#define RegisterClassW(windowClass) static_cast<ATOM>(::RegisterClassW(windowClass))

inline LONG_PTR GetWindowLongPtrW(HWND window, int index) { return GetWindowLongW(window, index); }
inline LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) { return SetWindowLongW(window, index, value); }
inline LPVOID LockResource(HGLOBAL resource) { return resource; }
inline BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    return static_cast<BOOL>(SendDlgItemMessageW(dialog, id, BM_SETCHECK, check, 0));
}
inline UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

namespace wince {

/// The word a callback's argument is passed in.
template <class T>
std::uint32_t argumentWord(T value) {
    if constexpr (std::is_pointer_v<T>) return reinterpret_cast<std::uint32_t>(value);
    else return static_cast<std::uint32_t>(value);
}

/// A window, dialog or timer procedure as Windows CE calls it: on a stack that the
/// system keeps 4-byte aligned. The veneer aligns it to the 8 bytes the compiled code
/// expects, calls the procedure, and puts the system's stack pointer back.
template <auto Procedure>
struct Veneer;
template <class Result, class A, class B, class C, class D, Result (*Procedure)(A, B, C, D)>
struct Veneer<Procedure> {
    static Result call(A a, B b, C c, D d) {
        register std::uint32_t r0 asm("r0") = argumentWord(a);
        register std::uint32_t r1 asm("r1") = argumentWord(b);
        register std::uint32_t r2 asm("r2") = argumentWord(c);
        register std::uint32_t r3 asm("r3") = argumentWord(d);
        register Result (*target)(A, B, C, D) asm("ip") = Procedure;
        asm volatile("mov r4, sp\n\tbic sp, sp, #7\n\tmov lr, pc\n\tmov pc, ip\n\tmov sp, r4"
                     : "+r"(r0), "+r"(r1), "+r"(r2), "+r"(r3), "+r"(target)
                     :
                     : "r4", "lr", "cc", "memory");
        if constexpr (!std::is_void_v<Result>) return static_cast<Result>(r0);
    }
};

template <auto Procedure>
inline constexpr auto alignedCallback = &Veneer<Procedure>::call;

}  // namespace wince
// clang-format on
