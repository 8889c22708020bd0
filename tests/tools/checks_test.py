"""The build's checks of the handheld program: ARMv4 code only, and imports that
Windows CE exports."""
import subprocess
import unittest

import fixtures

CHECK_ARMV4 = str(fixtures.SOURCE / "scripts/check-armv4")
CHECK_IMPORTS = str(fixtures.SOURCE / "scripts/check-wince-imports")


def run(*command):
    return subprocess.run(command, capture_output=True, text=True)


class ArmV4Check(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = fixtures.Workspace()

    @classmethod
    def tearDownClass(cls):
        cls.work.close()

    def test_the_program_passes(self):
        result = run(CHECK_ARMV4, str(self.work.link("program.cpp", "program.elf")))
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_each_later_instruction_is_named_and_literal_pools_are_not(self):
        result = run(CHECK_ARMV4, str(self.work.link("armv5.S", "armv5.elf", flags=("-march=armv5te",), link_flags=())))
        self.assertEqual(result.returncode, 1)
        named = [line.rsplit(": ", 1)[-1].split()[0] for line in result.stderr.splitlines() if "is no ARMv4" in line]
        self.assertEqual(named, ["clz", "ldrd", "smulbb", "pld", "blx"])
        self.assertIn("5 instructions an SA-1110 cannot run", result.stderr)

    def test_thumb_code_fails(self):
        elf = self.work.link("thumb.cpp", "thumb.elf", flags=("-march=armv4t", "-mthumb"), link_flags=())
        result = run(CHECK_ARMV4, str(elf))
        self.assertEqual(result.returncode, 1)


class ImportCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = fixtures.Workspace()

    @classmethod
    def tearDownClass(cls):
        cls.work.close()

    def test_exports_of_coredll_and_winsock_pass(self):
        _, exe, _ = self.work.write(self.work.link("program.cpp", "program.elf"))
        result = run(CHECK_IMPORTS, str(exe))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("3 imports, each an export of its DLL", result.stdout)

    def test_an_import_no_list_knows_fails_with_its_name(self):
        written, exe, _ = self.work.write(self.work.link("unknown_imports.cpp", "unknown.elf"))
        self.assertEqual(written.returncode, 0, written.stderr)
        result = run(CHECK_IMPORTS, str(exe))
        self.assertEqual(result.returncode, 1)
        self.assertIn("coredll.dll!GetTickCount64: not an export of coredll.dll", result.stderr)
        self.assertIn("user32.dll!MessageBoxA: no export list knows user32.dll", result.stderr)
        self.assertNotIn("!GetTickCount:", result.stderr)


if __name__ == "__main__":
    unittest.main()
