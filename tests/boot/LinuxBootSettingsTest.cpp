// A zImage gets the zImage loader, with the machine number of the platform or of
// mtype= in the extra kernel options; without either it gets none.
#include <gtest/gtest.h>

#include <cstring>

#include "arch/Architecture.h"
#include "boot/BootController.h"
#include "boot/BootMenu.h"
#include "file/FileManager.h"
#include "load/Loader.h"
#include "tests/support/SandboxTest.h"

namespace {

// One platform and its extra kernel options, with either the machine number expected in r1 or the
// exact console line of a refusal.
struct Case {
    const char* name;
    const char* profile;
    std::uint32_t cpu, machine;
    const char16_t* options;
    std::uint32_t machineNumber;
    const char* line;  // the refusal; empty when the loader is attached
    // Names each parameter by its case name in gtest output.
    friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

/// The header of a zImage and a little code.
std::string zImageHeader() {
    // A 0x100-byte zero-filled file, with three 32-bit words copied in at offset 0x24 in host byte
    // order.
    std::string bytes(0x100, '\0');
    const std::uint32_t words[] = {0x016F2818, 0, 0x100};
    std::memcpy(bytes.data() + 0x24, words, sizeof words);
    return bytes;
}

class LinuxBootSettings : public SandboxTest, public ::testing::WithParamInterface<Case> {
protected:
    // GetParam works in the constructor, so each case's profile picks the sandbox machine before
    // the card and the file are set up.
    LinuxBootSettings() : SandboxTest(GetParam().profile) {
        attachWindow();
        addStorageCard("Storage Card");
        storage.write("Storage Card/zImage", zImageHeader());
        Preferences& p = BootMenu::instance()->preferences;
        p.cpuCode = GetParam().cpu;
        p.machineCode = GetParam().machine;
        setRecordText(p.kernelDirectory, u"\\Storage Card\\");
        setRecordText(p.extraKernelOptions, GetParam().options);
    }
};

TEST_P(LinuxBootSettings, MachineNumberOrRefusal) {
    BootController* c = BootController::instance();
    ASSERT_TRUE(c->setup());
    ASSERT_TRUE(c->create());
    ASSERT_TRUE(c->architecture->init());
    ASSERT_TRUE(c->fileManager->setRoot(c->kernelDirectory));
    ASSERT_TRUE(c->fileManager->open(u"zImage", 3));
    // The controller has been prepared up to an open zImage in the kernel directory. Clearing the
    // console page now leaves only attachLoader's text to compare.
    consolePage.text.clear();
    bool attached = c->attachLoader();
    std::string text = utf8(consolePage.text);
    // An empty expected line means the loader must attach. Otherwise the refusal text is compared,
    // and no loader may be left.
    ASSERT_EQ(attached, *GetParam().line == 0) << text;
    if (!attached) {
        EXPECT_EQ(text, GetParam().line);
        EXPECT_EQ(c->loader, nullptr);
        return;
    }
    Loader::EntryRegisters registers{};
    ASSERT_TRUE(c->loader->entryRegisters(registers));
    // The machine number reaches the kernel in r1 of the entry registers.
    EXPECT_EQ(registers.r1, GetParam().machineNumber);
}

// The table gives Jornada720 48, H3100 136 and H3660 22, and mtype= overrides it, even with 0.
// "0x196" is read as hex, 406, despite the blank and tab around it. "4o6" and 4294967296 (2^32)
// are refused.
INSTANTIATE_TEST_SUITE_P(
    Platforms, LinuxBootSettings,
    ::testing::Values(
        Case{"Jornada720", "jornada720", 0x0C108000, 0x02C20201, u"", 48, ""},
        Case{"H3100", "ipaq-h3100", 0x0C108000, 0x01C40101, u"console=ttySA0", 136, ""},
        Case{"H3660", "ipaq-h3660", 0x0C108000, 0x01C40202, u"", 22, ""},
        Case{"OptionOverridesTheTable", "jornada720", 0x0C108000, 0x02C20201, u"console=ttySA0 mtype=146", 146, ""},
        Case{"HexadecimalOption", "ws003sh", 0x0C208000, 0x01040100, u" mtype=0x196\t", 406, ""},
        Case{"OptionZero", "jornada720", 0x0C108000, 0x02C20201, u"mtype=0", 0, ""},
        Case{"OptionZeroWhereTheTableHasNone", "ws003sh", 0x0C208000, 0x01040100, u"mtype=0x0", 0, ""},
        Case{"NoNumberAtAll", "ws003sh", 0x0C208000, 0x01040100, u"console=ttyS0", 0,
             "this platform has no Linux machine number: give one as mtype=N in the extra kernel options.\n"},
        Case{"OptionWithoutANumber", "ws003sh", 0x0C208000, 0x01040100, u"mtype=4o6", 0,
             "mtype=4o6 is not a machine number.\n"},
        Case{"OptionBeyond32Bits", "jornada720", 0x0C108000, 0x02C20201, u"mtype=4294967296", 0,
             "mtype=4294967296 is not a machine number.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
