"""Builds the handheld-program fixtures with the cross toolchain and runs tembrel-pe."""
import os
import pathlib
import subprocess
import tempfile

SOURCE = pathlib.Path(os.environ.get("TEMBREL_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
TOOL = os.environ.get("TEMBREL_PE_TOOL", "tembrel-pe")
HERE = pathlib.Path(__file__).resolve().parent / "fixtures"
LINKER_SCRIPT = SOURCE / "host/wince/tembrel.ld"
BASE = 0x10000


class Workspace:
    """A scratch folder for one test class's builds."""

    def __init__(self):
        self._folder = tempfile.TemporaryDirectory(prefix="tembrel-pe-")
        self.path = pathlib.Path(self._folder.name)

    def close(self):
        self._folder.cleanup()

    def link(self, source, name, flags=(), link_flags=("-march=armv4", "-Wl,--fix-v4bx")):
        """Compiles and links fixture `source` with the program's linker script."""
        output = self.path / name
        command = ["arm-none-eabi-g++", "-marm", "-Os", "-fno-exceptions", "-fno-rtti", "-nostdlib",
                   "-nostartfiles", "-I", str(SOURCE), "-T", str(LINKER_SCRIPT), *flags,
                   str(HERE / source), "-o", str(output), *link_flags]
        if not any(f.startswith("-march") for f in flags):
            command.insert(1, "-march=armv4")
        subprocess.run(command, check=True, capture_output=True)
        return output

    def resources(self, rc="resources.rc"):
        output = self.path / "resources.res"
        subprocess.run(["x86_64-w64-mingw32-windres", "-O", "res", "-o", str(output), str(HERE / rc)],
                       check=True, capture_output=True)
        return output

    def write(self, elf, *extra, version="2.11"):
        """Runs tembrel-pe on `elf`; returns (completed process, exe path, written-back ELF path)."""
        exe = self.path / (pathlib.Path(elf).stem + ".exe")
        back = self.path / (pathlib.Path(elf).stem + "-image.elf")
        result = subprocess.run([TOOL, str(elf), "-o", str(exe), "--subsystem", version, "--elf-out", str(back), *extra],
                                capture_output=True, text=True)
        return result, exe, back


def symbol(elf, name):
    """The address of `name` in `elf`."""
    listing = subprocess.run(["arm-none-eabi-nm", str(elf)], check=True, capture_output=True, text=True).stdout
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[2] == name:
            return int(fields[0], 16)
    raise KeyError(name)


def segments(elf):
    """The loadable segments of `elf` as (address, file bytes)."""
    data = pathlib.Path(elf).read_bytes()
    count, entry_size, table = (int.from_bytes(data[44:46], "little"), int.from_bytes(data[42:44], "little"),
                                int.from_bytes(data[28:32], "little"))
    result = []
    for i in range(count):
        header = data[table + i * entry_size:table + (i + 1) * entry_size]
        if int.from_bytes(header[0:4], "little") != 1:
            continue
        offset, address, size = (int.from_bytes(header[4:8], "little"), int.from_bytes(header[8:12], "little"),
                                 int.from_bytes(header[16:20], "little"))
        result.append((address, data[offset:offset + size]))
    return result
