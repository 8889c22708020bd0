// A kernel format added in a file of its own and one line of the table of formats:
// the boot, tembrel info and the staging map take it as they take ELF and zImage.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "boot/ArmBootController.h"
#include "boot/BootMenu.h"
#include "cli/InfoCommand.h"
#include "sandbox/processor/BootHarness.h"
#include "tests/cli/ToyKernelFormat.h"
#include "tests/support/SandboxTest.h"

namespace {

// The address the toy kernel is built for; it must come back as the staging trace's entry and
// first link start, and as "0xc0200000" in the info output and the drawn map.
constexpr std::uint32_t toyAddress = 0xC0200000;

/// The boot loader's formats and the toy.
std::vector<const KernelFormat*> formatsWithToy() {
    // Copies the boot loader's own table and appends the toy after every built-in format, so
    // kernelFormats() itself is left as it was and the other tests do not see the toy.
    std::vector<const KernelFormat*> table(kernelFormats().begin(), kernelFormats().end());
    table.push_back(&toyKernelFormat);
    return table;
}

class ToyFormatController : public ArmBootController {
public:
    // Assigns the inherited `formats` in the constructor body, so a boot through this controller
    // tries the widened table with no change to ArmBootController.
    explicit ToyFormatController(const std::vector<const KernelFormat*>& table) { formats = table; }
};

class ToyKernelFormat : public SandboxTest {
protected:
    ToyKernelFormat() : SandboxTest("jornada720") {
        attachWindow();
        addStorageCard("Storage Card");
        // 5000 bytes of 0x5A as the payload; the boot test expects the sizes of the staged links
        // to add up to exactly 5000.
        std::vector<std::uint8_t> kernel = toyKernel(toyAddress, std::vector<std::uint8_t>(5000, 0x5A));
        storage.write("Storage Card/toy.bin", std::string(kernel.begin(), kernel.end()));
        BootMenu& menu = *BootMenu::instance();
        // Walks the menu's platforms until a null name and selects each one whose name equals the
        // machine profile's; if none matches, the menu's selection is left as it was.
        for (std::int32_t i = 0; menu.platformName(i) != nullptr; ++i) {
            if (std::u16string_view(machine.profile.name) == menu.platformName(i)) menu.selectPlatform(i);
        }
        Preferences& p = menu.preferences;
        setRecordText(p.kernelDirectory, u"\\Storage Card\\");
        setRecordText(p.kernelName, u"toy.bin");
        p.rootDevice = Preferences::rootWd;
        // With no pause, the boot runs through to the switch without waiting on the menu.
        p.pauseBeforeBoot = 0;
        // `table` is a member with a default initializer, so it is already filled when the
        // constructor body runs and hands it to the controller.
        BootController::install(std::make_unique<ToyFormatController>(table));
    }

    std::vector<const KernelFormat*> table = formatsWithToy();
};

TEST_F(ToyKernelFormat, BootsToTheSwitchWithItsEntryAndLinks) {
    // An empty result means the boot never reached the switch; the console text is then printed to
    // show why.
    std::optional<sandbox::SwitchRecord> left = sandbox::runUntilSwitch([] { BootMenu::instance()->boot(); });
    ASSERT_TRUE(left) << utf8(consolePage.text);
    EXPECT_NE(utf8(consolePage.text).find("Loader: toy\n"), std::string::npos);
    const sandbox::StagingTrace& trace = machine.traces.staging;
    ASSERT_TRUE(trace.entry);
    EXPECT_EQ(trace.entry->entry, toyAddress);
    ASSERT_FALSE(trace.links.empty());
    EXPECT_EQ(trace.links.front().start, toyAddress);
    std::uint32_t staged = 0;
    // The payload may be staged as several links, so only their total and the first start are
    // checked.
    for (const sandbox::StagingTrace::Link& link : trace.links) staged += link.size;
    EXPECT_EQ(staged, 5000u);
}

TEST_F(ToyKernelFormat, InfoTellsItsFactsAndDrawsItsMap) {
    std::string kernel = (storage.path() / "Storage Card" / "toy.bin").string();
    std::string map = (storage.path() / "toy.svg").string();
    ::testing::internal::CaptureStdout();
    int status = showKernelInfo(kernel, {map, false});
    std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("Loader: toy\n"), std::string::npos) << out;
    EXPECT_NE(out.find("entry point: 0xc0200000"), std::string::npos) << out;
    EXPECT_NE(out.find("fits: yes"), std::string::npos) << out;
    EXPECT_NE(out.find("staging map written to " + map), std::string::npos) << out;
    std::string svg = storage.read("toy.svg");
    EXPECT_NE(svg.find("entry 0xc0200000"), std::string::npos);
}

}  // namespace
