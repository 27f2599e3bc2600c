/*
 * Checks the text a RAM Viewer value cell shows after a refresh.
 */
#include <gtest/gtest.h>

#include "gui/ramViewer.h"

namespace {

// Only the last value is kept in the parentheses: "7(5)" refreshed with 9 becomes "9(7)", and with
// 7 it stays "7(5)".
TEST(ramViewerCell, showsTheByteAndTheValueShownBeforeWhenItChanged) {
    const struct {
        const char* shown;
        uint8_t value;
        const char* expected;
    } cases[] = {
        {"", 0x00, "0"},       {"", 0xFF, "ff"},      {"", 0x0A, "a"},       {"5", 7, "7(5)"},
        {"7(5)", 7, "7(5)"},   {"7(5)", 9, "9(7)"},   {"7", 7, "7"},         {"a(3)", 0x10, "10(a)"},
        {"ff(0)", 0, "0(ff)"}, {"0", 0xFF, "ff(0)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ramCellText(c.shown, c.value), c.expected) << c.shown << " " << int(c.value);
}

}  // namespace
