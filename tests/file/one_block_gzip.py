#!/usr/bin/env python3
"""Writes to stdout a gzip member of SIZE bytes of content whose deflate stream is one
fixed-Huffman block: 1 KiB of literals, then matches of 258 bytes at distance 1 KiB,
with a few literals of a counter every 64 matches so that no two stretches of the
content are alike. About 160 bytes of content per byte of the file."""
import random
import struct
import sys
import zlib

PERIOD = 1024


class Bits:
    def __init__(self):
        self.out = bytearray()
        self.value = 0
        self.count = 0

    def put(self, value, count):
        """`count` bits of `value`, least significant first."""
        self.value |= value << self.count
        self.count += count
        while self.count >= 8:
            self.out.append(self.value & 0xFF)
            self.value >>= 8
            self.count -= 8

    def code(self, value, count):
        """A Huffman code, most significant bit first."""
        self.put(int(format(value, "0%db" % count)[::-1], 2), count)

    def flush(self):
        if self.count:
            self.out.append(self.value & 0xFF)
        self.value = self.count = 0
        return bytes(self.out)


def literal(bits, byte):
    if byte < 144:
        bits.code(0x30 + byte, 8)
    else:
        bits.code(0x190 + byte - 144, 9)


def match_258_at_period(bits):
    bits.code(0xC0 + 285 - 280, 8)  # length 258, no extra bits
    # Distance 1024: code 19 (1025 - 1536 is 20; 769 - 1024 is 19), 8 extra bits.
    bits.code(19, 5)
    bits.put(1024 - 769, 8)


def main():
    size = int(sys.argv[1])
    rng = random.Random(28)
    content = bytearray(rng.randbytes(min(PERIOD, size)))
    bits = Bits()
    bits.put(1, 1)  # the last block
    bits.put(1, 2)  # fixed Huffman codes
    for byte in content:
        literal(bits, byte)
    matches = 0
    while len(content) < size:
        if matches % 64 == 63:
            for byte in struct.pack("<I", matches)[: size - len(content)]:
                literal(bits, byte)
                content.append(byte)
        elif size - len(content) >= 258:
            match_258_at_period(bits)
            start = len(content) - PERIOD
            content += content[start:start + 258]
        else:
            literal(bits, content[len(content) - PERIOD])
            content.append(content[len(content) - PERIOD])
            continue
        matches += 1
    bits.code(0, 7)  # end of block
    header = bytes([0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3])
    trailer = struct.pack("<II", zlib.crc32(content), len(content) & 0xFFFFFFFF)
    sys.stdout.buffer.write(header + bits.flush() + trailer)


if __name__ == "__main__":
    main()
