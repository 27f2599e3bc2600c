#include <gtest/gtest.h>

#include <vector>

#include "gui/columnWidths.h"

namespace {

// The columns keep their least widths and share what is left by their weights; the
// rounding's remainder goes to the last weighted column, so the width is filled exactly.
TEST(columnWidths, leastWidthsFirstThenTheRestByWeight) {
    struct fitCase {
        const char* what;
        std::vector<int> least, weights;
        int available;
        std::vector<int> widths;
    };
    const fitCase cases[] = {
        {"room to spare, shared by weight", {50, 80, 100}, {0, 1, 3}, 430, {50, 130, 250}},
        {"the remainder to the last weighted", {10, 10, 10}, {1, 1, 0}, 35, {12, 13, 10}},
        {"exactly the least", {50, 80}, {1, 1}, 130, {50, 80}},
        {"too little room: the least widths", {50, 80}, {1, 1}, 100, {50, 80}},
        {"no weights: nothing grows", {50, 80}, {0, 0}, 300, {50, 80}},
        {"fewer weights than columns", {50, 80, 20}, {1}, 200, {100, 80, 20}},
        {"no columns", {}, {1}, 100, {}},
    };
    for (const fitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> widths = fitColumnWidths(c.least, c.weights, c.available);
        EXPECT_EQ(widths, c.widths);
    }
}

}  // namespace
