// The import thunks, one per imported function, and the import address table they
// jump through: each DLL's slots together, ended by a zero word. The records in
// ".tembrel.imports" tell tools/pe which slot belongs to which DLL and function.
#include "host/wince/CeRecords.h"
#include "host/wince/Winsock.h"

// A thunk in its own section, so that the linker drops the unused ones; its slot; its record.
#define TEMBREL_THUNK(dll, name)                                                         \
    ".pushsection .text.import." #name ",\"ax\",%progbits\n"                             \
    ".global " #name "\n.type " #name ",%function\n.balign 4\n" #name ":\n"              \
    "\tldr ip, 1f\n\tldr pc, [ip]\n1:\t.word .Lslot_" #name "\n.popsection\n"            \
    ".pushsection .iat,\"aw\",%progbits\n.balign 4\n.Lslot_" #name ":\t.word 0\n.popsection\n" \
    ".pushsection .tembrel.imports,\"\",%progbits\n.balign 4\n.word .Lslot_" #name "\n"  \
    ".asciz \"" dll "\"\n.asciz \"" #name "\"\n.popsection\n"

#define TEMBREL_SLOTS_END ".pushsection .iat,\"aw\",%progbits\n.word 0\n.popsection\n"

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
