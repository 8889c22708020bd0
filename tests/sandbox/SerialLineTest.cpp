// The serial line's host copy on a device that takes nothing: the loss is told once,
// with the reason, and the line itself goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sandbox/machine/SerialLine.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(SerialLine, ACopyThatCannotBeWrittenIsToldOnceAndTheLineGoesOn) {
    sandbox::SerialLine line;
    std::vector<std::string> told;
    line.onCopyLost = [&told](const std::string& why) { told.push_back(why); };
    ASSERT_TRUE(line.copyTo("/dev/full"));
    line.send("banner\r\n");
    line.send("more\r\n");
    EXPECT_TRUE(line.copyLost());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "can't write the serial line to \"/dev/full\": No space left on device\n");
    EXPECT_EQ(line.transcript(), "banner\r\nmore\r\n");
}

TEST(SerialLine, ACopyThatTakesEverythingIsNotLost) {
    TempFolder folder;
    sandbox::SerialLine line;
    ASSERT_TRUE(line.copyTo((folder.path() / "serial").string()));
    line.send("banner\r\n");
    EXPECT_FALSE(line.copyLost());
    EXPECT_EQ(folder.read("serial"), "banner\r\n");
}

}  // namespace
