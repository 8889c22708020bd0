"""The handheld program as the wince preset builds it (build/wince/tembrel.exe), read
by pefile: the image a Windows CE 2.11 handheld loads, its imports and resources, and
the same bytes as the image the ARMv4 check disassembled. scripts/test runs it after
building the preset."""
import os
import pathlib
import unittest

import pefile

import fixtures

BUILD = pathlib.Path(os.environ.get("TEMBREL_WINCE_BUILD", fixtures.SOURCE / "build/wince"))


class TembrelExe(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(str(BUILD / "tembrel.exe"))

    def test_a_windows_ce_arm_image_for_the_oldest_system(self):
        self.assertEqual(self.pe.get_warnings(), [])
        self.assertEqual(self.pe.FILE_HEADER.Machine, 0x01C0)
        header = self.pe.OPTIONAL_HEADER
        self.assertEqual((header.Subsystem, header.MajorSubsystemVersion, header.MinorSubsystemVersion), (9, 2, 11))
        self.assertEqual(header.ImageBase, 0x10000)

    def test_imports_by_name_from_the_system_libraries_only(self):
        imports = {e.dll.decode(): [i.name for i in e.imports] for e in self.pe.DIRECTORY_ENTRY_IMPORT}
        self.assertLessEqual(set(imports), {"coredll.dll", "winsock.dll", "commctrl.dll"})
        self.assertIn("coredll.dll", imports)
        for dll, names in imports.items():
            self.assertTrue(all(names), f"{dll} is imported by name")

    def test_the_window_resources(self):
        kinds = {entry.id for entry in self.pe.DIRECTORY_ENTRY_RESOURCE.entries}
        self.assertLessEqual({pefile.RESOURCE_TYPE[name] for name in ("RT_BITMAP", "RT_DIALOG", "RT_STRING",
                                                                      "RT_GROUP_ICON", "RT_ICON")}, kinds)

    def test_the_code_is_the_code_the_armv4_check_read(self):
        for section, (address, data) in zip(self.pe.sections, fixtures.segments(BUILD / "tembrel-image.elf")):
            self.assertEqual(section.VirtualAddress, address - 0x10000)
            self.assertEqual(section.get_data()[:len(data)], data, section.Name)


if __name__ == "__main__":
    unittest.main()
