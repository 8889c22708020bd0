// How the pages read the numbers typed into their edits.
#include <gtest/gtest.h>

#include <cstdint>

#include "menu/WideText.h"

namespace {

struct DecimalCase {
    const wchar_t* text;
    long value;
};

// Out-of-range input saturates instead of wrapping: "2147483648" reads as INT32_MAX and
// "-2147483649" as INT32_MIN. Text with no digit after the optional blanks and sign, such as
// "abc", "" or "-", reads as 0.
TEST(ReadDecimal, ReadsBlanksSignAndDigitsAndClampsToThirtyTwoBits) {
    const DecimalCase cases[] = {
        {L"42", 42},          {L"  \t-7", -7},         {L"+5", 5},
        {L"12 s", 12},        {L"abc", 0},             {L"", 0},
        {L"-", 0},            {L"2147483647", INT32_MAX}, {L"2147483648", INT32_MAX},
        {L"-2147483648", INT32_MIN}, {L"-2147483649", INT32_MIN}, {L"99999999999999999999999", INT32_MAX},
    };
    // Every case shares this one assertion, so the streamed text names the input that failed.
    for (const DecimalCase& c : cases) EXPECT_EQ(readDecimal(c.text), c.value) << "text \"" << c.text << "\"";
}

}  // namespace
