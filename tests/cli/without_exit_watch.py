#!/usr/bin/env python3
"""Runs a command on a host that refuses seccomp filters, as some containers do: the
seccomp call fails with EPERM for the command and every program it starts. Exits 77
on a processor whose system call numbers are not known here."""
import ctypes
import errno
import os
import platform
import struct
import sys

# The audit architecture and the number of the seccomp call.
ARCHITECTURES = {"x86_64": (0xC000003E, 317), "aarch64": (0xC00000B7, 277)}
if platform.machine() not in ARCHITECTURES:
    print("skip: unknown system call numbers on", platform.machine())
    sys.exit(77)
arch, seccomp = ARCHITECTURES[platform.machine()]

LD_W_ABS, JEQ_K, RET_K = 0x20, 0x15, 0x06
ALLOW, ERRNO = 0x7FFF0000, 0x00050000


def op(code, jt, jf, k):
    return struct.pack("HBBI", code, jt, jf, k)


program = b"".join([
    op(LD_W_ABS, 0, 0, 4),  # seccomp_data.arch
    op(JEQ_K, 1, 0, arch),
    op(RET_K, 0, 0, ALLOW),
    op(LD_W_ABS, 0, 0, 0),  # seccomp_data.nr
    op(JEQ_K, 0, 1, seccomp),
    op(RET_K, 0, 0, ERRNO | errno.EPERM),
    op(RET_K, 0, 0, ALLOW),
])
buffer = ctypes.create_string_buffer(program)
fprog = struct.pack("HxxxxxxQ", len(program) // 8, ctypes.addressof(buffer))
fprog_buffer = ctypes.create_string_buffer(fprog)
libc = ctypes.CDLL(None, use_errno=True)
libc.prctl.argtypes = [ctypes.c_int] + [ctypes.c_ulong] * 4
PR_SET_NO_NEW_PRIVS, PR_SET_SECCOMP, SECCOMP_MODE_FILTER = 38, 22, 2
if libc.prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 or \
        libc.prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, ctypes.addressof(fprog_buffer), 0, 0) != 0:
    print("skip: no seccomp filter here:", os.strerror(ctypes.get_errno()))
    sys.exit(77)
os.execvp(sys.argv[1], sys.argv[1:])
