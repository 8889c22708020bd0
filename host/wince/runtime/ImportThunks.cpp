// The thunks and the import address table of every function the program imports.
#include "host/wince/CeRecords.h"
#include "host/wince/ImportThunk.h"
#include "host/wince/Winsock.h"

#define TEMBREL_IMPORT(result, name, parameters) TEMBREL_THUNK("coredll.dll", name)
asm(
#include "host/wince/coredll.inc"
    TEMBREL_SLOTS_END);
#undef TEMBREL_IMPORT

#define TEMBREL_IMPORT(result, name, parameters) TEMBREL_THUNK("winsock.dll", name)
asm(
#include "host/wince/winsock.inc"
    TEMBREL_SLOTS_END);
#undef TEMBREL_IMPORT
