// The program's main function on the handheld: the window. (The window's <windows.h>
// and the roles' Coredll.h declare some calls with different types, so this file
// includes only the former.)
#include "menu/ProcessEntry.h"

int tembrelMain(void* instance) { return processEntry(static_cast<HINSTANCE>(instance)); }
