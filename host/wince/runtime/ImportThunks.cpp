// The thunks and the import address table of every function the program imports.
// Only the names matter here: the lists' declarations are not compiled.
#include "host/wince/ImportThunk.h"

#define TEMBREL_IMPORT(result, name, parameters) TEMBREL_THUNK("coredll.dll", name)
asm(
#include "host/wince/coredll.inc"
#include "host/wince/window.inc"
    TEMBREL_SLOTS_END);
#undef TEMBREL_IMPORT

#define TEMBREL_IMPORT(result, name, parameters) TEMBREL_THUNK("winsock.dll", name)
asm(
#include "host/wince/winsock.inc"
    TEMBREL_SLOTS_END);
#undef TEMBREL_IMPORT

#define TEMBREL_IMPORT(result, name, parameters) TEMBREL_THUNK("commctrl.dll", name)
asm(
#include "host/wince/commctrl.inc"
    TEMBREL_SLOTS_END);
#undef TEMBREL_IMPORT
