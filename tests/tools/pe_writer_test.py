"""tembrel-pe against small programs linked like the handheld's, read back by pefile."""
import pathlib
import unittest

import pefile

import fixtures

CODE, CONSTANTS, DATA = 0x60000020, 0x40000040, 0xC0000040


def string_block(data):
    """The 16 strings of a string-table block: each a length in units, then the units."""
    strings, at = [], 0
    for _ in range(16):
        length = int.from_bytes(data[at:at + 2], "little")
        strings.append(data[at + 2:at + 2 + 2 * length].decode("utf-16-le"))
        at += 2 + 2 * length
    return strings


class GoodProgram(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = fixtures.Workspace()
        cls.elf = cls.work.link("program.cpp", "program.elf")
        cls.result, cls.exe, cls.back = cls.work.write(cls.elf, "--resources", str(cls.work.resources()))
        cls.pe = pefile.PE(str(cls.exe)) if cls.result.returncode == 0 else None

    @classmethod
    def tearDownClass(cls):
        cls.work.close()

    def setUp(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)

    def test_headers_mark_a_windows_ce_arm_image_at_the_fixed_base(self):
        # A program this small is mostly alignment padding, which pefile remarks on.
        warnings = [w for w in self.pe.get_warnings() if not w.startswith("Byte 0x00 makes up")]
        self.assertEqual(warnings, [])
        self.assertEqual(self.pe.FILE_HEADER.Machine, 0x01C0)
        self.assertTrue(self.pe.FILE_HEADER.Characteristics & 0x0001, "relocations stripped")
        self.assertTrue(self.pe.FILE_HEADER.Characteristics & 0x0002, "executable image")
        header = self.pe.OPTIONAL_HEADER
        self.assertEqual((header.Subsystem, header.MajorSubsystemVersion, header.MinorSubsystemVersion), (9, 2, 11))
        self.assertEqual((header.MajorOperatingSystemVersion, header.MinorOperatingSystemVersion), (2, 11))
        self.assertEqual(header.ImageBase, fixtures.BASE)
        self.assertEqual(header.AddressOfEntryPoint, fixtures.symbol(self.elf, "WinMainCRTStartup") - fixtures.BASE)
        self.assertEqual(self.pe.OPTIONAL_HEADER.DATA_DIRECTORY[5].Size, 0, "no base relocations")
        self.assertEqual(header.SizeOfImage, self.pe.sections[-1].VirtualAddress + 0x1000)

    def test_each_segment_is_a_section_with_its_bytes_and_flags(self):
        names = [s.Name.rstrip(b"\0") for s in self.pe.sections]
        self.assertEqual(names, [b".text", b".rdata", b".data", b".idata", b".rsrc"])
        flags = [s.Characteristics for s in self.pe.sections[:3]]
        self.assertEqual(flags, [CODE, CONSTANTS, DATA])
        for section, (address, data) in zip(self.pe.sections, fixtures.segments(self.back)):
            self.assertEqual(section.VirtualAddress, address - fixtures.BASE)
            self.assertEqual(section.get_data()[:len(data)], data, section.Name)
        data = self.pe.sections[2]
        self.assertGreater(data.Misc_VirtualSize, 4096, "the zeroed data is in the section's size")
        self.assertLess(data.SizeOfRawData, data.Misc_VirtualSize, "but not in the file")

    def test_imports_by_name_through_the_slots_the_thunks_read(self):
        imports = {e.dll.decode(): [i.name.decode() for i in e.imports] for e in self.pe.DIRECTORY_ENTRY_IMPORT}
        self.assertEqual(imports, {"coredll.dll": ["GetTickCount", "Sleep"], "winsock.dll": ["WSAStartup"]})
        for entry in self.pe.DIRECTORY_ENTRY_IMPORT:
            lookup = self.pe.get_dword_at_rva(entry.struct.OriginalFirstThunk)
            slots = entry.struct.FirstThunk
            self.assertEqual(self.pe.get_dword_at_rva(slots), lookup, "a slot holds its hint/name entry until bound")
            for imported in entry.imports:
                thunk = fixtures.symbol(self.elf, imported.name.decode())
                literal = self.pe.get_dword_at_rva(thunk + 8 - fixtures.BASE)
                self.assertEqual(literal, imported.address, "the thunk jumps through its own slot")
        table = self.pe.OPTIONAL_HEADER.DATA_DIRECTORY[12]
        first = min(e.struct.FirstThunk for e in self.pe.DIRECTORY_ENTRY_IMPORT)
        self.assertEqual((table.VirtualAddress, table.Size), (first, (2 + 1 + 1 + 1) * 4),
                         "both DLLs' slots and their terminators")

    def test_resources_are_read_back_by_type_name_and_language(self):
        found = {}
        for kind in self.pe.DIRECTORY_ENTRY_RESOURCE.entries:
            for name in kind.directory.entries:
                for language in name.directory.entries:
                    key = str(name.name) if name.name is not None else name.id
                    data = language.data.struct
                    found[(kind.id, key)] = self.pe.get_data(data.OffsetToData, data.Size)
        self.assertEqual(found[(10, "BLOB")], b"named")
        self.assertEqual(found[(10, 7)], b"numbered")
        # Strings come in blocks of 16: block 1 holds 0-15, block 2 holds 16-31.
        self.assertEqual(string_block(found[(6, 1)])[5], "five")
        self.assertEqual(string_block(found[(6, 2)])[1], "seventeen")


class RefusedInput(unittest.TestCase):
    """What tembrel-pe refuses, with the line that says why, and no executable."""

    @classmethod
    def setUpClass(cls):
        cls.work = fixtures.Workspace()
        cls.good = cls.work.link("program.cpp", "program.elf")

    @classmethod
    def tearDownClass(cls):
        cls.work.close()

    def patched(self, name, change):
        data = bytearray(self.good.read_bytes())
        change(data)
        path = self.work.path / name
        path.write_bytes(bytes(data))
        return path

    def assertRefused(self, elf, expected, *extra):
        result, exe, _ = self.work.write(elf, *extra)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(expected, result.stderr)
        self.assertEqual(result.stderr.count("\n"), 1, "one line")
        self.assertFalse(exe.exists())

    def test_refusals(self):
        def machine(data):
            data[18:20] = (3).to_bytes(2, "little")

        truncated = self.work.path / "truncated.elf"
        truncated.write_bytes(self.good.read_bytes()[:200])
        not_elf = self.work.path / "text.elf"
        not_elf.write_bytes(b"not a program\n" * 10)
        damaged_res = self.work.path / "damaged.res"
        damaged_res.write_bytes(self.work.resources().read_bytes()[:70])
        cases = [
            ("wrong machine", self.patched("i386.elf", machine), "machine 3, not ARM (40)", ()),
            ("not an ELF file", not_elf, "not a 32-bit little-endian ELF file", ()),
            ("cut short", truncated, "lies outside the file", ()),
            ("import without a slot", self.work.link("stray_slot.S", "stray.elf"),
             "the slot of coredll.dll!GetTickCount lies outside the image's data", ()),
            ("segment over the headers", self.work.link("program.cpp", "low.elf",
                                                        link_flags=("-Wl,--fix-v4bx", "-Wl,-Ttext=0x10000")),
             "lies outside the image", ()),
            ("gap between segments", self.work.link("program.cpp", "gap.elf",
                                                    link_flags=("-Wl,--fix-v4bx", "-Wl,--section-start=.data=0x20000")),
             "a segment at 0x00020000 leaves a gap after the one before it", ()),
            ("slots without terminator", self.work.link("unterminated.cpp", "unterminated.elf"),
             "the slots of coredll.dll lack their zero terminator", ()),
            ("bx left by the linker", self.work.link("interworking.S", "bx.elf", flags=("-march=armv4t",),
                                                     link_flags=()),
             "a bx at 0x00011004, which an ARMv4 processor cannot run", ()),
            ("Thumb code", self.work.link("thumb.cpp", "thumb.elf", flags=("-march=armv4t", "-mthumb"), link_flags=()),
             "Thumb code at 0x00011000", ()),
            ("damaged resources", self.good, "a damaged resource entry", ("--resources", str(damaged_res))),
        ]
        for label, elf, expected, extra in cases:
            with self.subTest(label):
                self.assertRefused(elf, expected, *extra)


if __name__ == "__main__":
    unittest.main()
