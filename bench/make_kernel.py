#!/usr/bin/env python3
"""Writes an ELF32 ARM kernel of SIZE bytes of instruction-like words (mostly from a
small set, with constants and noise, so that gzip packs it about as a real kernel)
to stdout: one loadable segment at 0xC0200000, a symbol table, and the section
headers at the end, as a linker lays them out."""
import random
import struct
import sys

size = int(sys.argv[1])
base = 0xC0200000
rng = random.Random(18)
common = [struct.pack("<I", 0xE0000000 | rng.getrandbits(24)) for _ in range(512)]
words = []
for pick in rng.randbytes(size):
    if pick < 218:
        words.append(common[(pick * 7 + len(words)) % 512])
    elif pick < 243:
        words.append(struct.pack("<I", pick))
    else:
        words.append(rng.randbytes(4))
    if len(words) * 4 >= size:
        break
text = b"".join(words)[:size]

names = b"\0.text\0.symtab\0.strtab\0.shstrtab\0"
strtab = b"\0" + b"".join(b"symbol_%d\0" % i for i in range(2000))
symtab = b"\0" * 16 + b"".join(struct.pack("<IIIBBH", 1 + strtab.index(b"symbol_%d\0" % i), base + 16 * i, 16, 0x12, 0, 1)
                               for i in range(2000))
text_at = 4096
symtab_at = text_at + len(text)
strtab_at = symtab_at + len(symtab)
names_at = strtab_at + len(strtab)
sections_at = (names_at + len(names) + 3) & ~3

header = b"\x7fELF\x01\x01\x01" + b"\0" * 9 + struct.pack(
    "<HHIIIIIHHHHHH", 2, 40, 1, base, 52, sections_at, 0x5000002, 52, 32, 1, 40, 5, 4)
program = struct.pack("<IIIIIIII", 1, text_at, base, base, len(text), len(text), 7, 0x1000)


def section(name, kind, flags, address, offset, length, link=0, info=0, align=1, entry=0):
    return struct.pack("<IIIIIIIIII", names.index(name), kind, flags, address, offset, length, link, info, align, entry)


sections = (b"\0" * 40 + section(b".text\0", 1, 6, base, text_at, len(text), align=4)
            + section(b".symtab\0", 2, 0, 0, symtab_at, len(symtab), 3, 1, 4, 16)
            + section(b".strtab\0", 3, 0, 0, strtab_at, len(strtab))
            + section(b".shstrtab\0", 3, 0, 0, names_at, len(names)))
head = header + program
out = head + b"\0" * (text_at - len(head)) + text + symtab + strtab + names
out += b"\0" * (sections_at - len(out)) + sections
sys.stdout.buffer.write(out)
