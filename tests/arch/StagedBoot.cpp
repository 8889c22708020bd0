/*
 * Boots a sandbox machine through the real architecture back end, page-locking memory manager and
 * ELF loader, with the kernel and memory-disk image served from an in-memory map. The constructor
 * selects the menu platform named like the machine profile, sets the kernel and root-image
 * preferences, loads the family's test kernel and the image into files, and installs
 * RealPartsController. That controller and each NamedFiles hold files by reference, so whatever a
 * test puts in it before boot() is what the next open reads.
 */
#include "tests/arch/StagedBoot.h"

#include "arch/Pxa2x0Architecture.h"
#include "arch/Sa11x0Architecture.h"
#include "boot/BootController.h"
#include "boot/BootMenu.h"
#include "console/Console.h"
#include "memory/LockPagesMemoryManager.h"
#include "sandbox/processor/BootHarness.h"
#include "tests/support/MemoryFileManager.h"

namespace {

/// Files by name, each read as MemoryFileManager reads its bytes.
class NamedFiles : public MemoryFileManager {
public:
    NamedFiles(Console** console, const std::map<std::u16string, std::vector<std::uint8_t>>& files)
        : MemoryFileManager(console), files(files) {}
    // Unknown names fail without reaching the base class; a known name's bytes are copied into the
    // inherited buffer before the base open, which then reads from it.
    [[nodiscard]] bool open(const char16_t* name, std::uint32_t flags) override {
        auto it = files.find(name);
        if (it == files.end()) return false;
        bytes = it->second;
        return MemoryFileManager::open(name, flags);
    }

private:
    const std::map<std::u16string, std::vector<std::uint8_t>>& files;
};

/// The controller's part of an attempt, done the way the boot controller does it,
/// with the real components.
class RealPartsController : public BootController {
public:
    explicit RealPartsController(const std::map<std::u16string, std::vector<std::uint8_t>>& files) : files(files) {}

    [[nodiscard]] bool setup() override {
        const Preferences& p = BootMenu::instance()->preferences;
        // Only pxa250 and pxa270 are taken as given; any other processor code, zero included,
        // boots as sa11x0, and this setup never refuses.
        architectureCode = p.cpuCode == pxa250 || p.cpuCode == pxa270 ? p.cpuCode : sa11x0;
        setRecordText(kernelDirectory, u"\\Storage Card\\");
        setRecordText(kernelName, recordText(p.kernelName));
        hasFileSystemImage = p.rootDevice == Preferences::rootMd ? 1 : 0;
        setRecordText(fileSystemImageName, recordText(p.rootImageName));
        return true;
    }
    [[nodiscard]] bool create() override {
        release();
        if (architectureCode == sa11x0) {
            // The architecture gets the address of the memoryManager slot, which is filled only
            // below; the memory manager in turn needs the architecture's lock and unlock
            // procedures, so the two must be built in this order.
            architecture = new Sa11x0Architecture(&console, memoryManager.address(), *BootMenu::instance(), *BootMenu::instance());
        } else {
            architecture = new Pxa2x0Architecture(&console, memoryManager.address(), *BootMenu::instance(), *BootMenu::instance());
        }
        memoryManager = new LockPagesMemoryManager(architecture->lockPagesProcedure(), architecture->unlockPagesProcedure(),
                                                   &console, 4096, 0);
        Console::setInstance(console);
        fileManager = new NamedFiles(&console, files);
        return true;
    }
    /// The ELF loader for any file, so that its checks name what is wrong with one.
    [[nodiscard]] bool attachLoader() override {
        formats = kernelFormats().first(1);
        readsAnyFileAsFirstFormat = true;
        return BootController::attachLoader();
    }

private:
    void release() {
        loader.reset();
        fileManager.reset();
        memoryManager.reset();
        architecture.reset();
    }

    const std::map<std::u16string, std::vector<std::uint8_t>>& files;
};

std::u16string platformName(const sandbox::MachineProfile& profile) { return profile.name; }

}  // namespace

std::string handoverKernelsDir() { return TEMBREL_HANDOVER_KERNELS; }

StagedBoot::StagedBoot(std::string_view profileKey) : SandboxTest(profileKey) {
    attachWindow();
    BootMenu& menu = *BootMenu::instance();
    for (std::int32_t i = 0; menu.platformName(i) != nullptr; ++i) {
        // Every matching index is selected in turn, so with several matches the last one stays
        // chosen; with none the menu's selection is left as it was.
        if (platformName(machine.profile) == menu.platformName(i)) menu.selectPlatform(i);
    }
    Preferences& p = menu.preferences;
    setRecordText(p.kernelName, u"korvel");
    p.rootDevice = Preferences::rootMd;
    setRecordText(p.rootImageName, u"miniroot.fs");
    std::string family = sandbox::isStrongArm(machine.profile) ? "sa11x0" : "pxa2x0";
    files[u"korvel"] = readHostFile(handoverKernelsDir() + "/handover-" + family + ".elf");
    files[u"miniroot.fs"] = readHostFile(handoverKernelsDir() + "/miniroot.fs");
    BootController::install(std::make_unique<RealPartsController>(files));
}

std::optional<sandbox::SwitchRecord> StagedBoot::boot() {
    return sandbox::runUntilSwitch([] { BootMenu::instance()->boot(); });
}

std::string StagedBoot::transcript() const { return utf8(consolePage.text); }
