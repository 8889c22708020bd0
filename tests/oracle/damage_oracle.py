#!/usr/bin/env python3
"""Boots gzip kernels and images with random single-byte damage, one trial per seed,
through the whole boot loader on sandbox machines, and checks each boot against what
`gzip -dc` makes of the damaged file: a file gzip refuses must be refused, and a boot
that goes on must leave in RAM exactly what the decoded file says; a file that gzip
decodes to the very content it had before must still boot.

The kernel behind each trial is padded with 4 KiB of zeros, as padding a file to a
block leaves it, so that the loader's reads end before the content does. A third of
the files are stored deflate blocks, whose damaged bytes still decode. The first
trial of each kernel leaves its files whole, and that boot must go on.

Usage: damage_oracle.py --tool ORACLE_BOOT --work FOLDER FIRST_SEED COUNT"""
import random
import shutil
import subprocess
import sys
import zlib
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import boot_oracle  # noqa: E402
import expected_memory  # noqa: E402
import kernel_gen  # noqa: E402
from elf_reader import Elf  # noqa: E402

TRIALS_PER_KERNEL = 20
PADDING = bytes(4096)


def compress(content, stored):
    """gzip(1)'s own stream, or one member of stored blocks made with zlib."""
    if stored:
        packer = zlib.compressobj(0, zlib.DEFLATED, 31)
        return packer.compress(content) + packer.flush()
    return subprocess.run(["gzip", "-n", "-c"], input=content, capture_output=True, check=True).stdout


def gunzip(data):
    """What gzip -dc makes of `data`: (status, content)."""
    result = subprocess.run(["gzip", "-dc"], input=data, capture_output=True)
    return result.returncode, result.stdout


class Subject:
    """One random kernel, built once, and its image, for a run of trials."""

    def __init__(self, index, work):
        self.index = index
        self.kernel = kernel_gen.random_kernel(index)
        self.kernel.gzip_kernel = True
        self.kernel.gzip_image = self.kernel.image is not None
        self.elf_bytes = kernel_gen.build(self.kernel, work / ("kernel-%d" % index))
        self.content = {"kernel": self.elf_bytes + PADDING, "image": self.kernel.image}


def expected_ranges(subject, target, content):
    """The ranges a boot of the decoded content must stage; None when that content is
    no kernel an ELF reader can follow."""
    kernel_bytes = content if target == "kernel" else subject.content["kernel"]
    image = content if target == "image" else subject.kernel.image
    try:
        elf = Elf(kernel_bytes)
        return elf, expected_memory.staged_ranges(elf, image)
    except Exception:  # a damaged header the reader cannot follow
        return None, None


def trial(tool, work, subject, seed, tally):
    """One damaged file booted; returns a description of the fault, or None. Counts
    the boots refused and entered in `tally`."""
    rng = random.Random(seed)
    target = "image" if subject.kernel.image is not None and rng.random() < 0.3 else "kernel"
    stored = rng.random() < 1 / 3
    original = subject.content[target]
    damaged = bytearray(compress(original, stored))
    at = rng.randrange(len(damaged))
    # The first trial of each kernel is left whole: it must boot, and be checked.
    damaged[at] ^= rng.randrange(1, 256) if seed % TRIALS_PER_KERNEL else 0
    status, decoded = gunzip(bytes(damaged))
    what = "seed %d: %s%s, byte %d of %d" % (seed, target, " (stored)" if stored else "", at, len(damaged))

    folder = work / ("seed-%d" % seed)
    shutil.rmtree(folder, ignore_errors=True)
    card = folder / "storage" / "Storage Card"
    card.mkdir(parents=True)
    files = {"kernel": "korvel.gz", "image": "miniroot.fs.gz" if subject.kernel.image is not None else None}
    for name in ("kernel", "image"):
        if files[name]:
            whole = compress(subject.content[name], False)
            (card / files[name]).write_bytes(bytes(damaged) if target == name else whole)

    elf, ranges = expected_ranges(subject, target, decoded) if status != 1 else (None, None)
    physical = expected_memory.to_physical(subject.kernel.family)
    basis = expected_ranges(subject, target, original)[1]
    low, high = expected_memory.window(ranges or basis, physical)
    dump = folder / "ram.bin"
    result = boot_oracle.boot(tool, subject.kernel, (files["kernel"], files["image"]), folder / "storage", low, high,
                              dump, seed)
    tally["entered" if result.returncode == 0 else "refused"] += 1
    fault = judge(seed, result, status, decoded == original, elf, ranges, physical, low, dump, subject)
    if fault is None:
        shutil.rmtree(folder)
        return None
    return "%s: %s; its files are in %s" % (what, fault, folder)


def judge(seed, result, status, same, elf, ranges, physical, low, dump, subject):
    booted = result.returncode == 0
    if status == 1:
        return "gzip refuses the file, and the boot went on" if booted else None
    if not booted:
        # A file that decodes to its own content again must boot as it did.
        return "a file gzip decodes to its content was refused:\n%s" % result.stderr if status == 0 and same else None
    if ranges is None:
        return "the decoded kernel is no ELF file, and the boot went on"
    mismatches = []
    argc = 2 if subject.kernel.image is not None else 1
    line = result.stdout.strip()
    if boot_oracle.check_entry(seed, line, elf, ranges, physical, argc):
        mismatches.append("entry state")
    expected_memory.compare(ranges, physical, low, dump.read_bytes(),
                            lambda address, *_: mismatches.append("RAM at 0x%08x" % address))
    return "the boot staged what gzip does not decode: " + ", ".join(mismatches[:4]) if mismatches else None


def main():
    args, work = boot_oracle.arguments(__doc__.splitlines()[0])
    subject = None
    faults = 0
    tally = {"entered": 0, "refused": 0}
    for seed in range(args.first, args.first + args.count):
        index = seed // TRIALS_PER_KERNEL
        if subject is None or subject.index != index:
            subject = Subject(index, work)
        fault = trial(args.tool, work, subject, seed, tally)
        if fault:
            print(fault)
            faults += 1
    print("damage-oracle: %d damaged files from seed %d (%d refused, %d entered), %d faults" % (
        args.count, args.first, tally["refused"], tally["entered"], faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
