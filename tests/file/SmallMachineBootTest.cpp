// On a 16 MiB handheld the page pool and the boot loader's heap share what Windows CE
// leaves the program, so heap held while the pool is taken could cost a boot. The
// largest memory-disk image that boots beside a gzip kernel must be the same whether
// the reader keeps restart points and content decoded or neither.
#include <cstdlib>
#include <string>

#include "boot/ArmBootController.h"
#include "boot/BootMenu.h"
#include "console/Console.h"
#include "console/SerialConsole.h"
#include "file/GzipFileManager.h"
#include "sandbox/processor/BootHarness.h"
#include "tests/support/SandboxTest.h"

namespace {

constexpr std::uint32_t page = 4096;
constexpr std::uint32_t kernelBytes = 3u << 20;
// Points close enough that the list fills: as much heap as they ever hold, about 1 MiB.
constexpr GzipRestartIndex::Limits closePoints{64u << 10, GzipRestartIndex::defaultLimits.capacity};
// More of the RAM given to storage than by default, so that the pool, not where the
// kernel is linked, bounds what boots.
constexpr std::uint32_t programMemory = 5u << 20;

/// What the reader keeps to go faster.
struct Spare {
    GzipRestartIndex::Limits points;
    GzipFileManager::Keeping content;
};
const Spare nothingSpare{{closePoints.spacing, 0}, GzipFileManager::keepingNothing};
const Spare allSpare{closePoints, GzipFileManager::keepingDefault};

/// The boot controller of the handheld, with the reader's spare heap as the test sets.
class SpareController : public ArmBootController {
public:
    explicit SpareController(Spare spare) : spare(spare) {}
    [[nodiscard]] bool create() override {
        if (!ArmBootController::create()) return false;
        auto* reader = static_cast<GzipFileManager*>(fileManager.get());
        reader->setRestartLimits(spare.points);
        reader->setKeeping(spare.content);
        return true;
    }

private:
    Spare spare;
};

class SmallMachineBoot : public SandboxTest, public ::testing::WithParamInterface<const char*> {
protected:
    SmallMachineBoot() : SandboxTest(GetParam()), profile(machine.profile) {
        addStorageCard("Storage Card");
        std::string made = "python3 '" + std::string(std::getenv("TEMBREL_SOURCE_DIR")) + "/bench/make_kernel.py' " +
                           std::to_string(kernelBytes) + " | gzip -6 -n > '" + (storage.path() / "Storage Card/korvel.gz").string() + "'";
        EXPECT_EQ(std::system(made.c_str()), 0);
    }

    /// Boots, on a fresh machine, the kernel beside an image of `imagePages` pages;
    /// true when the boot loader reached the switch.
    bool boots(std::uint32_t imagePages, Spare spare) {
        BootController::destroyInstance();
        Console::destroyInstance();
        BootMenu::destroyInstance();
        SerialConsole::forgetPort();
        sandbox::Machine& fresh = sandbox::resetMachine(profile);
        fresh.storageRoot = storage.path();
        fresh.storageCards = {"Storage Card"};
        fresh.frames.setProgramMemory(programMemory);
        storage.write("Storage Card/miniroot.fs", std::string(std::size_t{imagePages} * page, 'm'));

        BootController::install(std::make_unique<SpareController>(spare));
        BootMenu& menu = *BootMenu::instance();
        for (std::int32_t i = 0; menu.platformName(i) != nullptr; ++i) {
            if (std::u16string_view(menu.platformName(i)) == profile.name) menu.selectPlatform(i);
        }
        Preferences& p = menu.preferences;
        setRecordText(p.kernelDirectory, u"\\Storage Card\\");
        setRecordText(p.kernelName, u"korvel.gz");
        p.rootDevice = Preferences::rootMd;
        setRecordText(p.rootImageName, u"miniroot.fs");
        return sandbox::runUntilSwitch([&menu] { menu.boot(); }).has_value();
    }

    /// The most pages of image that boot, by bisection between none and as many as,
    /// with the kernel, fill program memory.
    std::uint32_t largestImage(Spare spare) {
        std::uint32_t booting = 0;
        std::uint32_t failing = (programMemory - kernelBytes) / page;
        EXPECT_TRUE(boots(booting, spare));
        while (failing - booting > 1) {
            std::uint32_t middle = booting + (failing - booting) / 2;
            (boots(middle, spare) ? booting : failing) = middle;
        }
        return booting;
    }

    const sandbox::MachineProfile& profile;
};

TEST_P(SmallMachineBoot, SpareHeapNeverShrinksWhatBoots) {
    std::uint32_t without = largestImage(nothingSpare);
    EXPECT_GT(without, 0u);
    EXPECT_TRUE(boots(without, allSpare));
    EXPECT_FALSE(boots(without + 1, allSpare));
}

INSTANTIATE_TEST_SUITE_P(SixteenMiB, SmallMachineBoot, ::testing::Values("ipaq-h3100", "jornada820"),
                         [](const auto& info) { return info.param == std::string("ipaq-h3100") ? "IpaqH3100" : "Jornada820"; });

}  // namespace
