/*
 * Checks the string helpers used by the settings reader and by the editors' number fields:
 * splitting, space removal, hex formatting, and parsing of leading decimal and hex numbers.
 */
#include <gtest/gtest.h>

#include "base/strings.h"

namespace {

// A trailing delimiter adds no empty last field, but a leading one adds an empty first field; ","
// gives one empty field and "" gives none.
TEST(strings, splitString) {
    struct row {
        const char* text;
        char delimiter;
        std::vector<std::string> fields;
    };
    const row rows[] = {
        {"a,,b", ',', {"a", "", "b"}},
        {"a,b,", ',', {"a", "b"}},
        {",a", ',', {"", "a"}},
        {"", ',', {}},
        {"abc", ',', {"abc"}},
        {",", ',', {""}},
        {"x;y", ';', {"x", "y"}},
        {"x,y", ';', {"x,y"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(splitString(r.text, r.delimiter), r.fields);
    }
}

// Only the space character is removed; tabs and newlines stay.
TEST(strings, removeSpacesKeepsOtherWhiteSpace) {
    EXPECT_EQ(removeSpaces(" A0 == 1 "), "A0==1");
    EXPECT_EQ(removeSpaces("a\tb \n"), "a\tb\n");
    EXPECT_EQ(removeSpaces(""), "");
}

// Lower case with no leading zeros: 0x7FF gives "7ff".
TEST(strings, formatHex) {
    const std::pair<uint16_t, const char*> rows[] = {{0, "0"}, {0x7FF, "7ff"}, {0xFFFF, "ffff"}, {0x10, "10"}};
    for (const auto& [value, text] : rows) EXPECT_EQ(formatHex(value), text);
}

// The value starts at 12345 so that each failed parse can be shown to leave it untouched. Leading
// spaces are skipped, a sign is allowed, trailing text is ignored, and anything outside int32 is
// refused.
TEST(strings, parseLeadingInt) {
    struct row {
        const char* text;
        bool ok;
        int32_t value;
    };
    const row rows[] = {
        {"29", true, 29},          {"  29abc", true, 29},       {"-5", true, -5},
        {"+7", true, 7},           {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},  {"99999999999999999999", false, 0},
        {"-2147483649", false, 0}, {"abc", false, 0},           {"", false, 0},
        {"-", false, 0},           {" ", false, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        int32_t value = 12345;
        EXPECT_EQ(parseLeadingInt(r.text, value), r.ok);
        EXPECT_EQ(value, r.ok ? r.value : 12345);
    }
}

// An optional "0x" or "0X" may follow the sign, and "0x" with no digits after it reads as 0. The
// text is read as a signed 32-bit value, so "80000000" is refused while "-80000000" gives
// INT32_MIN.
TEST(strings, parseLeadingHex) {
    struct row {
        const char* text;
        bool ok;
        int32_t value;
    };
    const row rows[] = {
        {"7f0", true, 0x7F0},      {"17F0", true, 0x17F0},     {"0x1f", true, 0x1F},
        {"0X1F", true, 0x1F},      {" -10", true, -16},         {"+a", true, 10},
        {"12g", true, 0x12},       {"0x", true, 0},             {"0xg", true, 0},
        {"7fffffff", true, INT32_MAX}, {"-80000000", true, INT32_MIN},
        {"80000000", false, 0},    {"ffffffff", false, 0},      {"g1", false, 0},
        {"", false, 0},            {"x1", false, 0},            {"-", false, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        int32_t value = 12345;
        EXPECT_EQ(parseLeadingHex(r.text, value), r.ok);
        EXPECT_EQ(value, r.ok ? r.value : 12345);
    }
}

}  // namespace
