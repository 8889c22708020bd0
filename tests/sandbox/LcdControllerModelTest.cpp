// The PXA2x0 LCD controller as the platform left it: enabled, of the display's
// geometry and depth.
#include <gtest/gtest.h>

#include "sandbox/devices/LcdControllerModel.h"

namespace {

// One display and the register fields it should produce: width, height and depth go to the
// constructor, and the other three are the decoded values expected back.
struct DisplayCase {
    std::int32_t width, height, depth;
    std::uint32_t pixelsPerLine;  // LCCR1 bits 9-0, plus 1
    std::uint32_t linesPerPanel;  // LCCR2 bits 9-0, plus 1
    std::uint32_t bpp;            // LCCR3 BPP: bits 26-24, bit 29 above
};

// Rebuilds the four-bit BPP code: LCCR3 bits 26-24 become bits 2-0 and bit 29 becomes bit 3. For
// the 24-bit case, code 9 is binary 1001, so bit 29 is set and bits 26-24 hold 1.
std::uint32_t bppCode(std::uint32_t lccr3) { return ((lccr3 >> 24) & 7) | ((lccr3 >> 29) & 1) << 3; }

TEST(LcdControllerModel, RegistersFollowTheDisplay) {
    const DisplayCase cases[] = {
        {480, 640, 16, 480, 640, 4}, {480, 800, 16, 480, 800, 4}, {240, 320, 16, 240, 320, 4},
        {640, 240, 8, 640, 240, 3},  {320, 240, 4, 320, 240, 2},  {240, 320, 2, 240, 320, 1},
        {240, 320, 1, 240, 320, 0},  {240, 320, 18, 240, 320, 5}, {240, 320, 24, 240, 320, 9},
    };
    for (const DisplayCase& c : cases) {
        sandbox::LcdControllerModel lcd(c.width, c.height, c.depth);
        std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.depth);
        // Offsets 0x00, 0x04, 0x08 and 0x0C read LCCR0 to LCCR3. Each field is masked out before
        // it is compared, so the other bits may hold anything.
        EXPECT_EQ(lcd.readRegister(0x00, 4) & 1, 1u) << what << ": LCCR0 ENB";
        EXPECT_EQ((lcd.readRegister(0x04, 4) & 0x3FF) + 1, c.pixelsPerLine) << what;
        EXPECT_EQ((lcd.readRegister(0x08, 4) & 0x3FF) + 1, c.linesPerPanel) << what;
        EXPECT_EQ(bppCode(lcd.readRegister(0x0C, 4)), c.bpp) << what;
    }
}

TEST(LcdControllerModel, KeepsWhatIsWritten) {
    sandbox::LcdControllerModel lcd(480, 640, 16);
    lcd.writeRegister(0x00, 0x003008F8, 4);  // disabled
    EXPECT_EQ(lcd.readRegister(0x00, 4), 0x003008F8u);
    lcd.writeRegister(0x15, 0xAB, 1);
    EXPECT_EQ(lcd.readRegister(0x15, 1), 0xABu);
    // The byte written at 0x15 shows up in bits 15-8 of the word at 0x14, so the bytes are kept
    // little-endian. The other three bytes read 0x3F.
    EXPECT_EQ(lcd.readRegister(0x14, 4), 0x3F3FAB3Fu);
}

}  // namespace
