// The boot sequence driven with stand-in components that do what a script says.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "arch/Architecture.h"
#include "boot/BootController.h"
#include "boot/BootMenu.h"
#include "console/Console.h"
#include "file/FileManager.h"
#include "load/Loader.h"
#include "memory/MemoryManager.h"
#include "platform/ui.h"
#include "tests/support/SandboxTest.h"

namespace {

/// Which step fails, and what the components report.
struct Script {
    // Matched against the names the components pass to step; a name no step uses, such as jump,
    // lets the boot run to its end.
    std::string failAt;  // the name of the step that returns false, or empty
    bool hasImage = true;
    // Returned by the file manager's size() and the loader's memorySize(); the sequence rounds
    // each up to a multiple of 4096 before adding them.
    std::uint32_t imageRealSize = 1000000;
    std::uint32_t kernelMemorySize = 2500000;
    std::vector<std::string> events;  // what the components were asked to do, in order
};

// Global so components built inside the controller can reach the running test's script; set by the
// fixture's constructor and cleared by its destructor.
Script* script = nullptr;

// Records the step even when it fails, so events end with the step that stopped the boot.
bool step(const std::string& name) {
    script->events.push_back(name);
    return script->failAt != name;
}

class FakeFileManager : public FileManager {
public:
    using FileManager::FileManager;
    [[nodiscard]] bool setRoot(const char16_t*) override { return step("setRoot"); }
    // The image is opened twice per attempt, once before the kernel and once to load it, so the
    // first open of miniroot.fs counts as openImage and later ones as reopenImage; the counter
    // starts afresh because create builds a new file manager at each attempt.
    [[nodiscard]] bool open(const char16_t* name, std::uint32_t) override {
        bool image = std::u16string_view(name) == u"miniroot.fs";
        if (image) ++imageOpens;
        return step(image ? (imageOpens == 1 ? "openImage" : "reopenImage") : "openKernel");
    }
    [[nodiscard]] std::uint32_t size() override { return script->imageRealSize; }
    std::int32_t close() override {
        script->events.push_back("close");
        return 0;
    }
    [[nodiscard]] std::int32_t read(void*, std::uint32_t, std::int32_t) override { return 0; }
    [[nodiscard]] std::int32_t write(const void*, std::uint32_t, std::int32_t) override { return 0; }
    [[nodiscard]] bool seek(std::uint32_t) override { return true; }

private:
    int imageOpens = 0;
};

class FakeMemoryManager : public MemoryManager {
public:
    explicit FakeMemoryManager(Console** console) : MemoryManager(console, 4096) {}
    [[nodiscard]] std::uint32_t physicalAddress(void*) override { return noAddress; }
};

class FakeLoader : public Loader {
public:
    using Loader::Loader;
    // The base setFile runs first; if it fails, no setFile event is recorded.
    [[nodiscard]] bool setFile(FileManager* const& fileManager) override {
        return Loader::setFile(fileManager) && step("setFile");
    }
    [[nodiscard]] std::uint32_t memorySize() override { return script->kernelMemorySize; }
    [[nodiscard]] bool load() override { return step("load"); }
    [[nodiscard]] std::uint32_t jumpAddress() override { return 0xC0008000; }
    [[nodiscard]] bool loadFileSystemImage() override { return step("loadImage"); }
    void loadEnd() override { script->events.push_back("loadEnd"); }
    [[nodiscard]] std::uint32_t tagChainStart() override { return 0xC1230000; }
};

class FakeArchitecture : public Architecture {
public:
    using Architecture::Architecture;
    [[nodiscard]] bool init() override { return step("init"); }
    void systemInfo() override { script->events.push_back("systemInfo"); }
    [[nodiscard]] bool setupLoader() override { return step("setupLoader"); }
    // Does not go through step, so no failAt stops it; its event carries the boot page from
    // setupBootInfo and the tag chain start from the loader.
    void jump(std::uint32_t bootPage, std::uint32_t tagChain) override {
        script->events.push_back("jump " + std::to_string(bootPage) + " " + std::to_string(tagChain));
    }
    // The request is kept in a static so tests can read it after the attempt; it is not cleared
    // between tests.
    [[nodiscard]] bool allocateMemory(std::uint32_t bytes) override {
        allocated = bytes;
        return step("allocateMemory");
    }
    [[nodiscard]] std::uint32_t setupBootInfo(Loader&) override {
        script->events.push_back("setupBootInfo");
        return 0xC0FFE000;
    }
    static inline std::uint32_t allocated = 0;
};

/// Replaces its components at every attempt, as the real controller does.
class FakeController : public BootController {
public:
    [[nodiscard]] bool setup() override {
        if (!step("setup")) return false;
        setRecordText(kernelDirectory, u"\\Storage Card\\");
        setRecordText(kernelName, u"korvel.gz");
        hasFileSystemImage = script->hasImage ? 1 : 0;
        setRecordText(fileSystemImageName, u"miniroot.fs");
        return true;
    }
    // The architecture gets the address of the memoryManager slot before the slot is filled; step
    // runs last, so a failing create still leaves every part built.
    [[nodiscard]] bool create() override {
        release();
        architecture = new FakeArchitecture(&console, memoryManager.address(), *BootMenu::instance(), *BootMenu::instance());
        memoryManager = new FakeMemoryManager(&console);
        Console::setInstance(console);
        fileManager = new FakeFileManager(&console);
        return step("create");
    }
    [[nodiscard]] bool attachLoader() override {
        // The loader is built before step, so it is in place even when this step is told to fail.
        loader = new FakeLoader(&console, memoryManager.address());
        return step("attachLoader");
    }

private:
    void release() {
        architecture.reset();
        memoryManager.reset();
        fileManager.reset();
    }
};

class BootSequence : public SandboxTest {
protected:
    BootSequence() {
        script = &current;
        attachWindow();
        // Every boot in this fixture goes through FakeController until a test destroys the
        // instance.
        BootController::install(std::unique_ptr<BootController>(new FakeController()));
        BootMenu::instance()->selectPlatform(8);  // HP Jornada 720 (US/UK)
        // No pause question unless a test turns it on.
        BootMenu::instance()->preferences.pauseBeforeBoot = 0;
    }
    ~BootSequence() override { script = nullptr; }

    void boot() {
        // Only the events are cleared; failAt and the sizes carry over to the next attempt.
        current.events.clear();
        BootMenu::instance()->boot();
    }
    const sandbox::MessageBoxRecord& lastBox() const { return machine.traces.boxes.back(); }

    /// Closes between the last open and the failure box: whether the file was closed
    /// before the report.
    int closesAfterLastOpen() const {
        int closes = 0;
        for (const std::string& e : current.events) {
            // Any open resets the count, so for failAt jump the events after reopenImage are
            // loadImage, close, loadEnd, setupBootInfo, jump and close, giving 2.
            if (e.rfind("open", 0) == 0 || e == "reopenImage") closes = 0;
            if (e == "close") ++closes;
        }
        return closes;
    }

    Script current;
};

TEST_F(BootSequence, EveryFailingStepIsReportedOnce) {
    struct Row {
        const char* failAt;
        const char* message;
        const char* lastLabel;
        int closesAfterLastOpen;  // 1 more than the step's own close when it closes first
    };
    // Steps on one progress line share its label: setRoot and openImage both stop at 3,
    // reopenImage and loadImage at 9.
    const Row rows[] = {
        {"setup", "Architecture not supported.\n", "0", 0},
        {"create", "Architecture ops. not found.\n", "1", 0},
        {"init", "Architecture initialize failed.\n", "2", 0},
        {"setRoot", "Can't set root directory.\n", "3", 0},
        {"openImage", "Can't open file system image.\n", "3", 0},
        {"openKernel", "Can't open kernel image.\n", "4", 0},
        {"attachLoader", "Can't attach loader.\n", "5", 1},
        {"setFile", "Can't initialize loader.\n", "5", 1},
        {"allocateMemory", "Can't allocate memory.\n", "6", 1},
        {"setupLoader", "Can't set up loader.\n", "7", 1},
        {"load", "Can't load kernel image to memory.\n", "8", 1},
        {"reopenImage", "Can't open file system image.\n", "9", 0},
        {"loadImage", "Can't load file system image to memory.\n", "9", 1},
        {"jump", "Can't jump to the kernel.\n", "10", 2},
    };
    for (const Row& row : rows) {
        current.failAt = row.failAt;
        rootWindow.labels.clear();
        // Boxes and progress resets accumulate across rows, so each row checks growth by exactly
        // one.
        std::size_t boxesBefore = machine.traces.boxes.size();
        int resetsBefore = rootWindow.resets;
        boot();
        ASSERT_EQ(machine.traces.boxes.size(), boxesBefore + 1) << row.failAt;
        EXPECT_EQ(utf8(lastBox().text), row.message) << row.failAt;
        EXPECT_EQ(utf8(lastBox().caption), "BOOT FAILED");
        EXPECT_EQ(lastBox().style, 16u);
        EXPECT_EQ(lastBox().owner, rootWindow.handle());
        EXPECT_EQ(rootWindow.labels.back(), row.lastLabel) << row.failAt;
        EXPECT_EQ(rootWindow.resets, resetsBefore + 1) << row.failAt;
        EXPECT_EQ(closesAfterLastOpen(), row.closesAfterLastOpen) << row.failAt;
    }
}

TEST_F(BootSequence, ProgressLinesAndTheComponentOrder) {
    // The order shows the image opened and closed before the kernel is opened, then reopened and
    // loaded after the kernel load, with a close after each file.
    current.failAt = "jump";
    boot();
    EXPECT_EQ(rootWindow.labels, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    const std::vector<std::string> order = {
        "setup", "create", "init", "systemInfo", "setRoot", "openImage", "close", "openKernel", "attachLoader",
        "setFile", "allocateMemory", "setupLoader", "load", "close", "reopenImage", "loadImage", "close",
        "loadEnd", "setupBootInfo", "jump " + std::to_string(0xC0FFE000u) + " " + std::to_string(0xC1230000u), "close"};
    EXPECT_EQ(current.events, order);
}

TEST_F(BootSequence, OneMemoryRequestForImageAndKernel) {
    current.failAt = "allocateMemory";
    boot();
    // Each size is rounded up to 4096 before the sum: 1000000 becomes 245 pages or 1003520,
    // 2500000 becomes 611 pages or 2502656; allocated is set even though the step then fails.
    EXPECT_EQ(FakeArchitecture::allocated, 1003520u + 2502656u);
    EXPECT_EQ(FakeArchitecture::allocated, 3506176u);
}

TEST_F(BootSequence, WithoutAnImageNothingButTheKernelIsOpened) {
    current.hasImage = false;
    current.failAt = "jump";
    boot();
    // Only the kernel's 2500000 bytes, rounded to 2502656, are requested.
    EXPECT_EQ(FakeArchitecture::allocated, 2502656u);
    EXPECT_EQ(std::count(current.events.begin(), current.events.end(), "openImage"), 0);
    EXPECT_EQ(std::count(current.events.begin(), current.events.end(), "reopenImage"), 0);
}

TEST_F(BootSequence, ImageWhoseSizeCannotBeLearnedIsRefusedBeforeTheKernel) {
    // A size of 0xFFFFFFFF stops the boot at the image's size check, after its one close and
    // before any kernel open.
    current.imageRealSize = 0xFFFFFFFF;
    boot();
    EXPECT_EQ(utf8(lastBox().text), "Can't open file system image.\n");
    EXPECT_EQ(rootWindow.labels.back(), "3");
    EXPECT_EQ(closesAfterLastOpen(), 1);
    EXPECT_EQ(std::count(current.events.begin(), current.events.end(), "openKernel"), 0);
}

TEST_F(BootSequence, RequestThatWouldWrapIsRefused) {
    // 0xFFFFF000 plus 0x2000 exceeds 32 bits, so the sum is refused before allocateMemory is
    // called, with one close after the kernel's open.
    current.imageRealSize = 0xFFFFF000;
    current.kernelMemorySize = 0x2000;
    boot();
    EXPECT_EQ(utf8(lastBox().text), "Can't allocate memory.\n");
    EXPECT_EQ(std::count(current.events.begin(), current.events.end(), "allocateMemory"), 0);
    EXPECT_EQ(closesAfterLastOpen(), 1);
}

TEST_F(BootSequence, PauseQuestionAndASecondAttempt) {
    BootMenu::instance()->preferences.pauseBeforeBoot = 1;
    // Answering no cancels after the image has been loaded and closed, with no jump and no window
    // update; a yes on the next attempt updates the window once and runs to the end.
    machine.boxAnswers = {platform::answerNo};
    boot();
    ASSERT_EQ(machine.traces.boxes.size(), 2u);
    EXPECT_EQ(utf8(machine.traces.boxes[0].text), "Push YES to boot.");
    EXPECT_EQ(utf8(machine.traces.boxes[0].caption), "Last chance...");
    EXPECT_EQ(machine.traces.boxes[0].style, 52u);
    EXPECT_EQ(utf8(machine.traces.boxes[1].text), "Canceled by user.\n");
    EXPECT_EQ(closesAfterLastOpen(), 1);  // only the image's own close
    EXPECT_EQ(std::count_if(current.events.begin(), current.events.end(),
                            [](const std::string& e) { return e.rfind("jump", 0) == 0; }), 0);
    EXPECT_EQ(machine.traces.windowUpdates, 0u);

    rootWindow.labels.clear();
    machine.boxAnswers = {platform::answerYes};
    boot();
    EXPECT_EQ(rootWindow.labels.front(), "0");
    EXPECT_EQ(machine.traces.windowUpdates, 1u);
    EXPECT_EQ(utf8(lastBox().text), "Can't jump to the kernel.\n");
    // Resets count both attempts, the cancelled one included.
    EXPECT_EQ(rootWindow.resets, 2);

    std::string transcript = utf8(consolePage.text);
    // The build line is printed at every attempt, so it appears twice.
    std::size_t first = transcript.find("tembrel build number: 15\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(transcript.find("tembrel build number: 15\n", first + 1), std::string::npos);
}

TEST_F(BootSequence, PlatformLineNamesTheChosenPlatform) {
    current.failAt = "init";
    boot();
    EXPECT_NE(utf8(consolePage.text).find("HP Jornada 720 (US/UK) (cpu=0x0c108000 machine=0x02c20201)\n"), std::string::npos);

    // The second boot's platform line carries the new codes and a different platform name.
    BootMenu::instance()->preferences.cpuCode = 0x0C108000;
    BootMenu::instance()->preferences.machineCode = 0x12345678;
    consolePage.text.clear();
    boot();
    EXPECT_NE(utf8(consolePage.text).find("Sharp W-ZERO3 (WS003SH) (cpu=0x0c108000 machine=0x12345678)\n"), std::string::npos);
}

TEST_F(BootSequence, UnknownProcessorIsNotSupportedByTheArmController) {
    BootController::destroyInstance();  // the first use makes the real controller
    BootMenu::instance()->preferences.cpuCode = 0;
    BootMenu::instance()->preferences.machineCode = 0;
    // With both codes zero the real controller's setup refuses, so the boot stops with only
    // progress label 0.
    boot();
    EXPECT_EQ(utf8(lastBox().text), "Architecture not supported.\n");
    EXPECT_EQ(rootWindow.labels, std::vector<std::string>{"0"});
}

}  // namespace
