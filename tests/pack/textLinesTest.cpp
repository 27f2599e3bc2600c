// The line reader every text file of the program goes through: "hires.txt",
// "audio.txt", "screen.dat" and the screens' data files, "mirvo.ini".

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/fileRead.h"
#include "tests/pack/packFixture.h"

namespace {

std::vector<std::string> linesOf(const std::string& path, bool& read) {
    std::vector<std::string> lines;
    read = forEachLine(path, [&](const std::string& line) { lines.push_back(line); });
    return lines;
}

const std::string bom = "\xEF\xBB\xBF";
const std::string longest(maxTextLine, 'x');
const std::string tooLong(maxTextLine + 1, 'x');

// A byte-order mark before the first line is none of it; an overlong line is skipped,
// however many reads it spans, and the lines around it are read.
TEST(textLines, skipALeadingByteOrderMarkAndOverlongLines) {
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"mark", bom + "<ver>2\r\n<scale>4\n", {"<ver>2", "<scale>4"}},
        {"mark alone", bom, {}},
        {"mark, then an empty line", bom + "\nx", {"", "x"}},
        {"mark within", "a\n" + bom + "b\n", {"a", bom + "b"}},
        {"part of a mark", "\xEF\xBB" "a\n", {"\xEF\xBB" "a"}},
        {"longest", longest + "\r\n" + longest, {longest, longest}},
        {"too long", "a\n" + tooLong + "\nb", {"a", "b"}},
        {"too long with its carriage return", tooLong + "\r\nb\r\n", {"b"}},
        {"too long at the end", "a\n" + tooLong, {"a"}},
        {"too long, many reads", "a\r\n" + std::string(5 * maxTextLine + 7, 'y') + "\r\nb\n", {"a", "b"}},
        {"too long after a mark", bom + tooLong + "\nb\n", {"b"}},
        {"last line", "a\nb\r", {"a", "b\r"}},
    };
    tempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeText(folder.file("text.txt"), c.text);
        bool read = false;
        EXPECT_EQ(linesOf(folder.file("text.txt"), read), c.lines);
        EXPECT_TRUE(read);
    }
}

// A file larger than any a reader takes is not read at all (its bytes are not held:
// the file is sparse).
TEST(textLines, aFileOverTheLimitIsNotRead) {
    tempFolder folder;
    const std::string path = folder.file("hires.txt");
    writeText(path, "<ver>2\n");
    ASSERT_EQ(truncate(path.c_str(), off_t(maxTextFile + 1)), 0);
    bool read = true;
    EXPECT_TRUE(linesOf(path, read).empty());
    EXPECT_FALSE(read);
}

}  // namespace
