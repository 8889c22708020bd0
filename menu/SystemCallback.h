// The window and dialog procedures as handed to the system. Windows CE calls them on a
// stack it keeps 4-byte aligned, so there they go through a veneer that aligns it as
// the compiled code expects; the desktop calls them as they are.
#pragma once

#include <windows.h>

#ifdef _WIN32_WCE
template <auto procedure>
inline constexpr auto systemCallback = wince::alignedCallback<procedure>;
#else
template <auto procedure>
inline constexpr auto systemCallback = procedure;
#endif
