/*
 * Shared helpers for the back-end tests on top of the page-pool fixture. makeBackEnd builds the
 * SA-11x0 or PXA-2x0 back end that matches the machine profile and keeps its construction output
 * apart from later output. allocate sets up a pool and discards its messages, physicalBytes reads
 * guest frames, and lines splits captured output for comparison.
 */
#include "tests/arch/BackEndTest.h"

#include "arch/Pxa2x0Architecture.h"
#include "arch/Sa11x0Architecture.h"
#include "boot/BootMenu.h"
#include "sandbox/machine/MachineProfile.h"

BackEndTest::BackEndTest(std::string_view profileKey) : PagePoolTest(profileKey) {}

// The boot menu singleton is passed as both of the last two arguments. The construction output is
// taken here, so the next takeText in a test returns only what comes after construction.
std::unique_ptr<ArmArchitecture> BackEndTest::makeBackEnd() {
    std::unique_ptr<ArmArchitecture> backEnd;
    BootMenu& menu = *BootMenu::instance();
    if (sandbox::isStrongArm(machine.profile)) {
        backEnd = std::make_unique<Sa11x0Architecture>(&console, &memoryManager, menu, menu);
    } else {
        backEnd = std::make_unique<Pxa2x0Architecture>(&console, &memoryManager, menu, menu);
    }
    constructionText = takeText();
    return backEnd;
}

void BackEndTest::allocate(std::uint32_t bytes) {
    // ASSERT in a void helper returns only from the helper; the test that called it goes on unless
    // it checks for a fatal failure.
    ASSERT_TRUE(allocateFor(bytes));
    takeText();
}

std::vector<std::uint8_t> BackEndTest::physicalBytes(std::uint32_t physical, std::uint32_t length) {
    std::vector<std::uint8_t> bytes(length);
    // EXPECT, not ASSERT, so a failed read still returns the zero-filled vector of the requested
    // length.
    EXPECT_TRUE(machine.frames.read(physical, bytes.data(), length));
    return bytes;
}

// Each line keeps its '\n', and a tail with no newline is kept as it is: "a\nb" gives "a\n" and
// "b", and empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        result.push_back(text.substr(start, end - start));
        start = end;
    }
    return result;
}
