// The strings of tembrel's --json: whatever bytes a name holds, the document stays
// valid JSON and keeps every character it can.
#include <gtest/gtest.h>

#include "cli/Json.h"

namespace {

struct Case {
    const char* what;
    std::string text;
    std::string json;
};

TEST(JsonString, EscapesWhatJsonMustAndReplacesWhatIsNoUtf8) {
    const Case cases[] = {
        {"plain", "korvel.gz", "\"korvel.gz\""},
        {"quote and backslash", "\\Storage Card\\ \"x\"", "\"\\\\Storage Card\\\\ \\\"x\\\"\""},
        {"control characters", std::string("a\tb\n\x01", 5) + std::string(1, '\0'), "\"a\\u0009b\\u000a\\u0001\\u0000\""},
        {"two, three and four bytes", "\xc3\xa9\xe3\x81\x82\xf0\x9f\x98\x80", "\"\xc3\xa9\xe3\x81\x82\xf0\x9f\x98\x80\""},
        {"a stray byte", "bad\xff", "\"bad\\ufffd\""},
        {"a lone continuation byte", "\x80x", "\"\\ufffdx\""},
        {"a sequence cut short at the end", "x\xe3\x81", "\"x\\ufffd\\ufffd\""},
        {"an overlong form", "\xc0\xaf", "\"\\ufffd\\ufffd\""},
        {"a surrogate", "\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
    };
    for (const Case& c : cases) EXPECT_EQ(jsonString(c.text), c.json) << c.what;
}

TEST(JsonObject, SeparatesFieldsAndNestsObjects) {
    JsonObject inner;
    inner.number("width", 640);
    JsonObject outer;
    // Each setter returns the object for chaining. Fields are joined by ", ", and raw inserts the
    // inner object's text without escaping.
    outer.text("name", "a").number("size", -1).flag("gzip", false).null("target").raw("display", inner.str());
    EXPECT_EQ(outer.str(),
              "{\"name\": \"a\", \"size\": -1, \"gzip\": false, \"target\": null, \"display\": {\"width\": 640}}");
    EXPECT_EQ(jsonArray({}), "[]");
    // A non-empty array puts each element on its own line, indented by two spaces; an empty one
    // stays "[]".
    EXPECT_EQ(jsonArray({"1", "2"}), "[\n  1,\n  2\n]");
}

}  // namespace
