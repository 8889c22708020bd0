#!/usr/bin/env python3
"""Writes the balance word at 0x3C of a raw zImage so that its 32-bit words sum to 0,
which the kernel checks to know that every byte arrived."""
import struct
import sys

path = sys.argv[1]
data = bytearray(open(path, "rb").read())
if len(data) % 4:
    sys.exit("the image is not a whole number of words")
struct.pack_into("<I", data, 0x3C, 0)
total = sum(struct.unpack("<%dI" % (len(data) // 4), data)) & 0xFFFFFFFF
struct.pack_into("<I", data, 0x3C, (-total) & 0xFFFFFFFF)
open(path, "wb").write(data)
