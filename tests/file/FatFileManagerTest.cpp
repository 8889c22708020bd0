/*
 * Tests FatFileManager against a 36-byte card file written by the fixture. The root is joined to
 * names with no separator added. A read at offset -1 continues from the current position, while
 * other offsets move first. A position from 2 GiB on makes the read fail instead of returning old
 * bytes. Close reports whether a file was open, and paths or roots over 260 bytes with the
 * terminator are refused. A parameterized suite checks the inherited narrowing conversion under
 * two device profiles.
 */
#include "file/FatFileManager.h"

#include <cstring>
#include <string>

#include "tests/file/FileFixture.h"

namespace {

class FatFileManagerTest : public FileFixture {
protected:
    // The file holds plain text; sizes and reads below are compared against `bytes`.
    FatFileManagerTest() { writeCardFile("korvel.gz", bytes); }

    std::string bytes = "0123456789abcdefghijklmnopqrstuvwxyz";
};

TEST_F(FatFileManagerTest, RootIsUsedAsItStands) {
    FatFileManager file(&console);
    ASSERT_TRUE(file.setRoot(u"\\Storage Card\\"));
    ASSERT_TRUE(file.open(u"korvel.gz", 3));
    EXPECT_EQ(file.size(), bytes.size());
    file.close();

    // Without the trailing backslash the name is appended directly, giving "\Storage
    // Cardkorvel.gz", which does not exist, so the open fails with cause 2.
    ASSERT_TRUE(file.setRoot(u"\\Storage Card"));
    EXPECT_FALSE(file.open(u"korvel.gz", 3));
    EXPECT_EQ(utf8(consolePage.text),
              "FileManager: FAT\n"
              "open file \"\\Storage Card\\korvel.gz\"(36 byte).\n"
              "can't open \"\\Storage Cardkorvel.gz\". cause = 2 (file not found)\n");
}

TEST_F(FatFileManagerTest, ReadsContinueOrMoveFirst) {
    FatFileManager file(&console);
    ASSERT_TRUE(file.setRoot(u"\\Storage Card\\"));
    ASSERT_TRUE(file.open(u"korvel.gz", 3));
    struct Step {
        std::int32_t offset;
        std::uint32_t length;
        const char* expected;
    };
    // Traced: -1 reads give "0123" then "456"; 20 moves to 'k'; -1 continues with "mn"; 2 goes
    // back; 34 asks for 10 but only the last two bytes exist; -1 at the end and 40 past it give
    // nothing.
    const Step steps[] = {
        {-1, 4, "0123"}, {-1, 3, "456"}, {20, 2, "kl"}, {-1, 2, "mn"}, {2, 3, "234"},
        {34, 10, "yz"}, {-1, 5, ""}, {40, 5, ""},
    };
    for (const Step& step : steps) {
        std::string got(step.length, '\0');
        std::int32_t count = file.read(got.data(), step.length, step.offset);
        // A count of 0 or below leaves an empty string, so the expected "" compares.
        got.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
        EXPECT_EQ(got, step.expected) << "offset " << step.offset;
    }
    ASSERT_TRUE(file.seek(10));
    char one = 0;
    EXPECT_EQ(file.read(&one, 1, -1), 1);
    EXPECT_EQ(one, 'a');
}

TEST_F(FatFileManagerTest, UnreachablePositionReadsNothing) {
    FatFileManager file(&console);
    ASSERT_TRUE(file.setRoot(u"\\Storage Card\\"));
    ASSERT_TRUE(file.open(u"korvel.gz", 3));
    char got[4] = {};
    // Offsets from 2 GiB on cannot be set; the bytes at the old position must not
    // come back in their place.
    EXPECT_FALSE(file.seek(0x80000000u));
    // A failed seek alone does not set failed.
    EXPECT_FALSE(file.failed());
    // The cast gives a negative offset that is not -1, so the read must move there; it fails with
    // 0 and sets failed, unlike the 0 at offset 36 below.
    EXPECT_EQ(file.read(got, sizeof got, static_cast<std::int32_t>(0x80000000u)), 0);
    EXPECT_TRUE(file.failed()) << "a 0 that is no end of the file";
    EXPECT_NE(utf8(consolePage.text).find("can't read \"\\Storage Card\\korvel.gz\". cause = "), std::string::npos)
        << utf8(consolePage.text);
    // Opening again clears failed.
    ASSERT_TRUE(file.open(u"korvel.gz", 3));
    EXPECT_FALSE(file.failed());
    EXPECT_EQ(file.read(got, sizeof got, 36), 0) << "at the end";
    EXPECT_FALSE(file.failed());
}

TEST_F(FatFileManagerTest, CloseWithoutOpenFileIsHarmless) {
    FatFileManager file(&console);
    ASSERT_TRUE(file.setRoot(u"\\Storage Card\\"));
    // close returns 0 with nothing open and 1 after closing a file; the empty handle table shows
    // the handle was released.
    EXPECT_EQ(file.close(), 0);
    ASSERT_TRUE(file.open(u"korvel.gz", 3));
    EXPECT_EQ(file.close(), 1);
    EXPECT_EQ(file.close(), 0);
    EXPECT_TRUE(machine.handles.empty());
}

TEST_F(FatFileManagerTest, PathsThatDoNotFitAreRefusedNotCut) {
    FatFileManager file(&console);
    // 250 + 9 characters and the terminator fit exactly; one more does not.
    std::u16string root = u"\\Storage Card\\" + std::u16string(235, u'd') + u"\\";
    // 250 + "korvel.gz" (9) + terminator = 260 fits, so the open reaches the file system and fails
    // there; "korvel.gzz" makes 261.
    ASSERT_EQ(root.size(), 250u);
    ASSERT_TRUE(file.setRoot(root.c_str()));
    EXPECT_FALSE(file.open(u"korvel.gz", 3));
    EXPECT_NE(utf8(consolePage.messages.back()).find("can't open"), std::string::npos);
    EXPECT_FALSE(file.open(u"korvel.gzz", 3));
    EXPECT_EQ(utf8(consolePage.messages.back()), "path too long. 261 > 260\n");

    // 259 characters + terminator = 260 is accepted; 260 makes 261.
    EXPECT_TRUE(file.setRoot(std::u16string(259, u'r').c_str()));
    EXPECT_FALSE(file.setRoot(std::u16string(260, u'r').c_str()));
    EXPECT_EQ(utf8(consolePage.messages.back()), "root too long. 261 > 260\n");
    // The root refused leaves the earlier one in place, untouched.
    EXPECT_FALSE(file.open(u"x", 3));
    // The 259-character root plus "x" and the terminator is 261, so the same refusal shows that
    // root is still set.
    EXPECT_EQ(utf8(consolePage.messages.back()), "path too long. 261 > 260\n");
}

/// Exposes the shared conversion routine.
class NarrowingFileManager : public FatFileManager {
public:
    using FatFileManager::FatFileManager;
    using FileManager::toNarrow;
};

struct NarrowCase {
    const char* profile;
    std::u16string text;
    std::size_t bytes;  // 0: the conversion fails
    const char* message;
};

void PrintTo(const NarrowCase& c, std::ostream* os) { *os << c.profile << " " << c.text.size(); }

class ToNarrowTest : public SandboxTest, public ::testing::WithParamInterface<NarrowCase> {
protected:
    ToNarrowTest() : SandboxTest(GetParam().profile) { attachWindow(); }
};

TEST_P(ToNarrowTest, FitsCapacityWithTerminator) {
    const NarrowCase& c = GetParam();
    Console* console = Console::instance();
    NarrowingFileManager file(&console);
    consolePage.text.clear();

    // Filling with 'x' makes strlen match only if the conversion wrote a terminator.
    char out[FileManager::nameCapacity];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(file.toNarrow(out, c.text.c_str(), sizeof out), c.bytes != 0);
    EXPECT_EQ(utf8(consolePage.text), c.message);
    if (c.bytes != 0) {
        EXPECT_EQ(std::strlen(out), c.bytes);
    }
}

// 259 'a' take 260 bytes with the terminator and fit; 260 need 261. 129 of U+3042 take 258 + 1;
// 130 need 261. Empty text fails with its own message.
INSTANTIATE_TEST_SUITE_P(
    Capacities, ToNarrowTest,
    ::testing::Values(NarrowCase{"ipaq-h3600", std::u16string(259, u'a'), 259, ""},
                      NarrowCase{"ipaq-h3600", std::u16string(260, u'a'), 0, "buffer insufficeint. 261 > 260\n"},
                      NarrowCase{"ipaq-h3600", u"", 0, "can't convert to ASCII.\n"},
                      // Two bytes a character in code page 932: the limit is in bytes.
                      NarrowCase{"ws003sh", std::u16string(129, u'\u3042'), 258, ""},
                      NarrowCase{"ws003sh", std::u16string(130, u'\u3042'), 0, "buffer insufficeint. 261 > 260\n"}));

}  // namespace
