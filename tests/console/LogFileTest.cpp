// The log file on a card that does not take what is written: the write fails, and
// says so on the window once, so that the page can show the text instead. A file
// that took nothing is removed; one that took a part keeps it. A card that cannot
// take a new file says so when the log is opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "boot/LogFile.h"
#include "tests/support/SandboxTest.h"

namespace {

class LogFileTest : public SandboxTest {
protected:
    LogFileTest() { addStorageCard("Storage Card"); }
};

TEST_F(LogFileTest, ACardThatFillsUpFailsTheWriteAndSaysSo) {
    struct Case {
        const char* what;
        std::optional<std::uint64_t> space;
        bool written;
        const char* kept;  // null: no file is left
        const char* said;
    };
    const Case cases[] = {
        {"room enough", std::nullopt, true, "BOOT START\n", ""},
        {"full", 0, false, nullptr,
         "can't write log file \\Storage Card\\bootlog.txt; the empty file was removed\n"},
        {"full after three bytes", 3, false, "BOO", "can't write log file \\Storage Card\\bootlog.txt\n"},
    };
    for (const Case& c : cases) {
        LogFile log;
        RecordingConsolePage page;
        ASSERT_TRUE(log.open(u"bootlog.txt", page)) << c.what;
        page.text.clear();
        machine.faults.storageSpace = c.space;
        EXPECT_EQ(log.write(u"BOOT START\n", page), c.written) << c.what;
        EXPECT_EQ(utf8(page.text), c.said) << c.what;
        EXPECT_EQ(std::filesystem::exists(storage.path() / "Storage Card/bootlog.txt"), c.kept != nullptr) << c.what;
        if (c.kept != nullptr) {
            EXPECT_EQ(storage.read("Storage Card/bootlog.txt"), c.kept) << c.what;
        }
    }
}

}  // namespace
