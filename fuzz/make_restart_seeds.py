#!/usr/bin/env python3
# Writes the seed corpus of fuzz_gzip_restart_points: small gzip files with many
# deflate blocks (ended without byte alignment, so that restart points fall inside a
# byte), members back to back, plain bytes after the last member and a damaged
# trailer, and members of one long block (points inside it), each with a script of
# reads and seeks. Run from the repository root.
import os
import random
import struct
import zlib

out = "fuzz/corpus/fuzz_gzip_restart_points"
os.makedirs(out, exist_ok=True)
rng = random.Random(18)


def content(size):
    words = [b"kernel", b"segment", b"symbol", b"0x%08x" % rng.getrandbits(32), b"\n"]
    data = bytearray()
    while len(data) < size:
        data += rng.choice(words) if rng.random() < 0.8 else bytes([rng.getrandbits(8)])
    return bytes(data[:size])


def member(data, block=300, flush=zlib.Z_BLOCK, strategy=zlib.Z_DEFAULT_STRATEGY):
    packer = zlib.compressobj(6, zlib.DEFLATED, -15, 8, strategy)
    body = b""
    for at in range(0, len(data), block):
        body += packer.compress(data[at:at + block]) + packer.flush(flush)
    body += packer.flush(zlib.Z_FINISH)
    header = b"\x1f\x8b\x08\x00" + b"\x00" * 4 + b"\x00\x03"
    return header + body + struct.pack("<II", zlib.crc32(data), len(data))


def script(count):
    ops = bytearray()
    for _ in range(count):
        ops += bytes([rng.getrandbits(8), rng.getrandbits(8), rng.getrandbits(8)])
    return bytes(ops)


def seed(name, file, piece=3, limits=0, count=24):
    with open(os.path.join(out, name), "wb") as f:
        f.write(bytes([piece, limits, count]) + script(count) + file)


one = content(3000)
seed("one-member", member(one))
seed("one-member-spacing-64", member(one), limits=1 | 3 << 2)
seed("sync-flush", member(one, 200, zlib.Z_SYNC_FLUSH), piece=0, limits=2)
seed("two-members", member(content(1500)) + member(content(1200), 150), limits=4)
seed("plain-after-members", member(one) + b"tail\x00\x1f", piece=1, limits=8)
damaged = bytearray(member(one))
damaged[-6] ^= 0x40
seed("wrong-crc", bytes(damaged), limits=5)
seed("cut-short", member(one)[:-200], piece=4, limits=12)
# One fixed-Huffman block each: only points inside a block can be made.
long = content(6000)
seed("one-block", member(long, len(long), strategy=zlib.Z_FIXED), limits=2 | 7 << 2)
seed("one-block-two-members", member(one, len(one), strategy=zlib.Z_FIXED)
     + member(long, len(long), strategy=zlib.Z_FIXED), piece=2, limits=1 | 3 << 2, count=32)
seed("one-block-heap-runs-out", member(long, len(long), strategy=zlib.Z_FIXED), limits=2 | 7 << 2 | 0x20, count=32)
inside = bytearray(member(long, len(long), strategy=zlib.Z_FIXED))
inside[len(inside) * 3 // 4] ^= 0x10
seed("one-block-damaged-inside", bytes(inside), limits=1 | 5 << 2)


def choice(piece, head, pieces, window=True):
    """The first byte: the source's largest read and what the reader keeps decoded."""
    for byte in range(256):
        if byte % 5 == piece and (byte >> 3) % 3 == head and (byte >> 5) % 3 == pieces and (byte < 0x80) == window:
            return byte
    raise ValueError("no byte for that choice")


# Content beyond a head of 100 bytes, kept in pieces of 64 and 1000 bytes that the
# script's give-way operations drop from the far end.
wide = content(20000)
seed("kept-small-pieces", member(wide, 700), piece=choice(3, 1, 0), limits=2 | 3 << 2, count=32)
seed("kept-pieces-two-members", member(wide[:9000]) + member(wide[9000:], 400), piece=choice(1, 2, 1),
     limits=1 | 5 << 2, count=32)
seed("kept-window-only", member(wide, 500), piece=choice(4, 0, 2), limits=3, count=32)
spoiled = bytearray(member(wide, 700))
spoiled[len(spoiled) // 2] ^= 0x08
seed("kept-pieces-damaged-middle", bytes(spoiled), piece=choice(2, 1, 1), limits=1 | 2 << 2, count=32)
