// Windows CE's common controls as the window (menu/) uses them: the tab control, the
// progress bar, the up-down control, image lists (coredll.dll) and the command bar
// (commctrl.dll).
#pragma once

#include <windows.h>

// clang-format off
struct INITCOMMONCONTROLSEX { DWORD dwSize; DWORD dwICC; };
inline constexpr DWORD ICC_BAR_CLASSES = 0x04, ICC_TAB_CLASSES = 0x08, ICC_UPDOWN_CLASS = 0x10, ICC_PROGRESS_CLASS = 0x20;

struct TCITEMW { UINT mask; DWORD dwState; DWORD dwStateMask; LPWSTR pszText; int cchTextMax; int iImage; LPARAM lParam; };
#pragma pack(push, 1)
struct NMTCKEYDOWN { NMHDR hdr; WORD wVKey; UINT flags; };
#pragma pack(pop)
static_assert(sizeof(TCITEMW) == 28 && sizeof(NMTCKEYDOWN) == 18);

#define WC_TABCONTROLW L"SysTabControl32"
#define PROGRESS_CLASSW L"msctls_progress32"
#define UPDOWN_CLASSW L"msctls_updown32"

inline constexpr UINT TCIF_IMAGE = 0x0002, TCIF_PARAM = 0x0008;
inline constexpr UINT TCM_SETIMAGELIST = 0x1303, TCM_GETCURSEL = 0x130B, TCM_ADJUSTRECT = 0x1328,
                      TCM_SETPADDING = 0x132B, TCM_GETITEMW = 0x133C, TCM_INSERTITEMW = 0x133E;
inline constexpr UINT TCN_KEYDOWN = 0U - 550, TCN_SELCHANGE = 0U - 551, TCN_SELCHANGING = 0U - 552;
inline constexpr UINT PBM_SETRANGE = 0x0401, PBM_SETPOS = 0x0402, PBM_SETSTEP = 0x0404, PBM_STEPIT = 0x0405;
inline constexpr UINT UDM_SETBUDDY = 0x0469, UDM_SETRANGE32 = 0x046F, UDM_SETPOS32 = 0x0471;
inline constexpr UINT ILC_COLOR8 = 0x0008;
inline constexpr DWORD CMDBAR_HELP = 0x0001;

#define TEMBREL_IMPORT TEMBREL_DECLARE_IMPORT
#include "../commctrl.inc"
#undef TEMBREL_IMPORT
// clang-format on
