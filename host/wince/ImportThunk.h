// The assembly of one import: a thunk of two instructions that jumps through the
// function's slot in the import address table, the slot, and the record that tells
// tools/pe which DLL and function the slot is for. Each DLL's slots must lie together
// and end in TEMBREL_SLOTS_END, so write one DLL's imports in one asm statement.
#pragma once

// The thunk is in its own section, so that the linker drops the unused ones.
#define TEMBREL_THUNK(dll, name)                                                                \
    ".pushsection .text.import." #name ",\"ax\",%progbits\n"                                    \
    ".global " #name "\n.type " #name ",%function\n.balign 4\n" #name ":\n"                     \
    "\tldr ip, 1f\n\tldr pc, [ip]\n1:\t.word .Lslot_" #name "\n.popsection\n"                   \
    ".pushsection .iat,\"aw\",%progbits\n.balign 4\n.Lslot_" #name ":\t.word 0\n.popsection\n" \
    ".pushsection .tembrel.imports,\"\",%progbits\n.balign 4\n.word .Lslot_" #name "\n"         \
    ".asciz \"" dll "\"\n.asciz \"" #name "\"\n.popsection\n"

#define TEMBREL_SLOTS_END ".pushsection .iat,\"aw\",%progbits\n.word 0\n.popsection\n"
