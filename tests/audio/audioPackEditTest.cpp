// The audio pack editor's list and file operations, without a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/audioPackEdit.h"
#include "tests/support/inesBuilder.h"

namespace fs = std::filesystem;

namespace {

// Builds rules with the given priorities in that order, giving each the address 0x100 plus its
// position, so after a change a test can tell which old rule sits where.
std::vector<audioRule> rulesOf(const std::vector<int>& priorities) {
    std::vector<audioRule> rules;
    for (size_t i = 0; i < priorities.size(); ++i) {
        audioRule rule;
        rule.priority = static_cast<uint8_t>(priorities[i]);
        rule.address = static_cast<uint16_t>(0x100 + i);  // tells the old rules apart
        rules.push_back(rule);
    }
    return rules;
}

// One insertion: the priorities before, the added priority, the priorities expected after, and the
// index insertRuleByPriority must return.
struct insertionCase {
    std::vector<int> before;
    int added;
    std::vector<int> after;  // priorities in list order
    int index;               // where the new rule went
};

TEST(audioPackEdit, rulesGoInByPriorityAndEqualOnesMoveUpByTenTo255AtMost) {
    // The new rule goes before any equal ones; old rules equal to it move up by ten, and an old
    // rule at the priority they reach moves up in turn: for {10, 20, 20, 30} plus 20 the new rule
    // takes index 1, both old 20s become 30 and the old 30 becomes 40.
    const insertionCase cases[] = {
        {{}, 50, {50}, 0},
        {{50, 60}, 50, {50, 60, 70}, 0},
        {{10, 20, 20, 30}, 20, {10, 20, 30, 30, 40}, 1},
        {{10, 20}, 15, {10, 15, 20}, 1},
        {{10, 20}, 25, {10, 20, 25}, 2},
        // Moved up to 255 at most: the order stays ascending.
        {{250}, 250, {250, 255}, 0},
        {{240, 250, 255}, 240, {240, 250, 255, 255}, 0},
        {{255, 255, 255}, 255, {255, 255, 255, 255}, 0},
        {{10, 255}, 20, {10, 20, 255}, 1},
        {{30, 40}, 5, {5, 30, 40}, 0},
    };
    for (const insertionCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.before) + " + " + std::to_string(c.added));
        std::vector<audioRule> rules = rulesOf(c.before);
        audioRule added;
        added.priority = static_cast<uint8_t>(c.added);
        added.address = 0x7F0;
        EXPECT_EQ(insertRuleByPriority(rules, added), c.index);
        ASSERT_EQ(rules.size(), c.after.size());
        for (size_t i = 0; i < rules.size(); ++i) EXPECT_EQ(rules[i].priority, c.after[i]) << i;
        EXPECT_EQ(rules[c.index].address, 0x7F0);
        // The old rules keep their order around it.
        uint16_t lastOld = 0;
        // Addresses rise from 0x100 in the original order, so rising addresses among the old rules
        // show that raising priorities never reorders them.
        for (size_t i = 0; i < rules.size(); ++i)
            if (static_cast<int>(i) != c.index) {
                EXPECT_GT(rules[i].address, lastOld);
                lastOld = rules[i].address;
            }
    }
}

TEST(audioPackEdit, theControlsBuildARuleOrSayWhyNot) {
    ruleFields fields;
    fields.priority = 255;
    fields.address = "7F0";
    fields.value = "";
    fields.replacement = "0xff";
    fields.playType = 2;
    // Items 0 to 2 stand before the files, so item 3 is file index 1, the item minus 2.
    fields.fileItem = 3;
    fields.conditions = "A50 == $1 ; A60!=W";
    fields.continueScan = true;
    audioRule rule;
    std::string reason;
    ASSERT_TRUE(ruleFromFields(fields, rule, reason)) << reason;
    EXPECT_EQ(rule.priority, 255);
    EXPECT_EQ(rule.address, 0x7F0);
    EXPECT_FALSE(rule.checkValue);
    EXPECT_TRUE(rule.replaceValue);
    EXPECT_EQ(rule.replacement, 0xFF);
    EXPECT_EQ(rule.playType, 2);
    EXPECT_EQ(rule.fileIndex, 1);
    EXPECT_EQ(rule.conditionText, "A50 == $1 ; A60!=W");
    ASSERT_EQ(rule.conditions.size(), 2u);
    EXPECT_EQ(rule.conditions[1].op, compareNotEqual);
    EXPECT_TRUE(rule.continueScan);

    // The file choice's items: none, "(No change)", "(Silence)", the first file.
    const int16_t fileIndexes[] = {-3, fileNoChange, fileSilence, 0};
    // Item -1, no choice at all, gives -3, which ruleCells shows as an empty cell.
    for (int item = -1; item <= 2; ++item) {
        fields.fileItem = item;
        ASSERT_TRUE(ruleFromFields(fields, rule, reason));
        EXPECT_EQ(rule.fileIndex, fileIndexes[item + 1]) << item;
    }
    // Spaces around hex text are accepted and priority 0 is in range; a non-empty value turns
    // checking on.
    fields.value = " 12";
    fields.address = "ffff ";
    fields.priority = 0;
    ASSERT_TRUE(ruleFromFields(fields, rule, reason));
    EXPECT_TRUE(rule.checkValue);
    EXPECT_EQ(rule.value, 0x12);
    EXPECT_EQ(rule.address, 0xFFFF);
    EXPECT_EQ(rule.priority, 0);

    struct refusal {
        int priority;
        const char* address;
        const char* value;
        const char* replacement;
        const char* conditions;
        const char* reasonPart;
    };
    // Each row breaks one control and the reason must name it: 12000 does not fit 16 bits, 1FF and
    // 100 do not fit a byte, "0x" has no digits, a lone space is no value, and any comma in the
    // conditions is refused.
    const refusal refusals[] = {
        {50, "", "", "", "", "RAM address"},
        {50, "zz", "", "", "", "RAM address"},
        {50, "g", "", "", "", "RAM address"},
        {50, "12zz", "", "", "", "RAM address"},
        {50, "12000", "", "", "", "RAM address"},
        {50, "0x", "", "", "", "RAM address"},
        {50, "7f0", "g1", "", "", "value"},
        {50, "7f0", "1FF", "", "", "value"},
        {50, "7f0", " ", "", "", "value"},
        {50, "7f0", "", "-", "", "replacement"},
        {50, "7f0", "", "100", "", "replacement"},
        {50, "7f0", "", "zz", "", "replacement"},
        {300, "7f0", "", "", "", "priority"},
        {256, "7f0", "", "", "", "priority"},
        {-1, "7f0", "", "", "", "priority"},
        {50, "7f0", "", "", "A50==$1,A60==$2", "comma"},
        {50, "7f0", "", "", ",", "comma"},
    };
    for (const refusal& r : refusals) {
        SCOPED_TRACE(std::to_string(r.priority) + "|" + r.address + "|" + r.value + "|" + r.replacement + "|" +
                     r.conditions);
        fields.priority = r.priority;
        fields.address = r.address;
        fields.value = r.value;
        fields.replacement = r.replacement;
        fields.conditions = r.conditions;
        // A refused rule must be left as it was, which the preset address 0x1234 checks.
        audioRule untouched;
        untouched.address = 0x1234;
        reason.clear();
        EXPECT_FALSE(ruleFromFields(fields, untouched, reason));
        EXPECT_EQ(untouched.address, 0x1234);
        EXPECT_NE(reason.find(r.reasonPart), std::string::npos) << reason;
    }
}

// The cells are priority, lowercase hex address, value and replacement only when their flags are
// set, the condition text as typed, the play type's name, the file's name, and Y or N for
// continuing the scan; a default rule shows Repeat and (Silence).
TEST(audioPackEdit, eachRuleShowsItsEightCells) {
    const std::vector<std::string> files = {"theme.ogg", "boss.ogg"};
    audioRule rule;
    rule.priority = 50;
    rule.address = 0x7F0;
    rule.value = 0x12;
    rule.replacement = 0xAB;
    rule.conditionText = "A50==$1";
    using cells = std::array<std::string, ruleColumnCount>;
    EXPECT_EQ(ruleCells(rule, files), (cells{"50", "7f0", "", "", "A50==$1", "Repeat", "(Silence)", "N"}));
    rule.checkValue = rule.replaceValue = rule.continueScan = true;
    rule.fileIndex = 1;
    rule.playType = playOnceAndStop;
    EXPECT_EQ(ruleCells(rule, files), (cells{"50", "7f0", "12", "ab", "A50==$1", "Once and stop", "boss.ogg", "Y"}));

    // Play types past the four named ones show an empty cell.
    const char* playTypes[] = {"Repeat", "Once and stop", "Once and return", "Once separately", "", ""};
    const uint8_t types[] = {0, 1, 2, 3, 4, 255};
    for (size_t i = 0; i < std::size(types); ++i) {
        rule.playType = types[i];
        EXPECT_EQ(ruleCells(rule, files)[5], playTypes[i]) << int(types[i]);
    }
    // File indexes at or past the list's end, and below -2, show an empty cell; -1 and -2 are the
    // silence and no-change entries.
    const int16_t indexes[] = {0, 1, 2, -1, -2, -3, 300};
    const char* names[] = {"theme.ogg", "boss.ogg", "", "(Silence)", "(No change)", "", ""};
    for (size_t i = 0; i < std::size(indexes); ++i) {
        rule.fileIndex = indexes[i];
        EXPECT_EQ(ruleCells(rule, files)[6], names[i]) << indexes[i];
    }
}

// Each case holds the rule count, the selected index, the selection expected after, and the count
// after: removing the last rule selects the new last, removing the only rule selects -1, and a
// selection of -1 or past the end removes nothing and is returned unchanged.
TEST(audioPackEdit, removingASelectedRuleLeavesTheNextOrTheLast) {
    struct removal {
        int count, selected, left;
        size_t countAfter;
    };
    const removal cases[] = {
        {3, 2, 1, 2}, {3, 0, 0, 2}, {3, 1, 1, 2}, {1, 0, -1, 0}, {2, -1, -1, 2}, {2, 2, 2, 2}, {0, 0, 0, 0},
    };
    for (const removal& c : cases) {
        // All priorities are equal, so only the addresses from rulesOf tell the rules apart.
        std::vector<audioRule> rules = rulesOf(std::vector<int>(static_cast<size_t>(c.count), 10));
        EXPECT_EQ(removeSelectedRule(rules, c.selected), c.left) << c.count << " rules, " << c.selected;
        EXPECT_EQ(rules.size(), c.countAfter);
        if (c.count == 3 && c.selected == 1) {
            EXPECT_EQ(rules[1].address, 0x102) << "the rule after it takes its place";
        }
    }
}

class packFileTest : public ::testing::Test {
public:
    // Expects success exactly when taken, an empty reason on success and a reason on refusal; the
    // name starts as "unset" so a caller can see whether it was written.
    std::string add(const std::string& chosen, bool taken = true) {
        std::string name = "unset", reason;
        EXPECT_EQ(addPackFile(chosen, packFolder, name, reason), taken) << chosen << ": " << reason;
        EXPECT_EQ(reason.empty(), taken) << reason;
        return name;
    }
    std::vector<std::string> packFiles() const {
        std::vector<std::string> names;
        // Sorted, since a directory iterator's order is unspecified.
        for (const auto& entry : fs::directory_iterator(packFolder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    tempFolder folder;
    // Declared after folder, so folder is constructed before this member is initialized from it.
    const std::string packFolder = folder.file("game");
};

TEST_F(packFileTest, aChosenFileIsCopiedOnceAndNeverOverAnother) {
    const std::string theme = folder.file("theme.ogg");
    writeFileBytes(theme, {1, 2, 3});
    EXPECT_EQ(add(theme), "theme.ogg");
    EXPECT_EQ(readFileBytes(packFolder + "/theme.ogg"), (std::vector<uint8_t>{1, 2, 3}));
    // Again, and under another spelling: the copy there is the file, nothing is written.
    const auto written = fs::last_write_time(packFolder + "/theme.ogg");
    // The same source chosen again, or its copy reached through "..", names the existing copy; the
    // unchanged write time shows nothing was rewritten.
    EXPECT_EQ(add(theme), "theme.ogg");
    EXPECT_EQ(add(packFolder + "/../game/theme.ogg"), "theme.ogg");
    EXPECT_EQ(fs::last_write_time(packFolder + "/theme.ogg"), written);

    // Another file of that name keeps the first, itself under a free name, also when
    // chosen again; a third one takes the next free name.
    fs::create_directories(folder.file("other"));
    const std::string otherTheme = folder.file("other/theme.ogg");
    writeFileBytes(otherTheme, {9, 9});
    // A different file under a taken name gets "-2" before the extension; choosing it again with
    // the same bytes finds that copy, while changed bytes take "-3".
    EXPECT_EQ(add(otherTheme), "theme-2.ogg");
    EXPECT_EQ(add(otherTheme), "theme-2.ogg");
    writeFileBytes(otherTheme, {7});
    EXPECT_EQ(add(otherTheme), "theme-3.ogg");
    EXPECT_EQ(readFileBytes(packFolder + "/theme.ogg"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(readFileBytes(packFolder + "/theme-2.ogg"), (std::vector<uint8_t>{9, 9}));
    EXPECT_EQ(packFiles(), (std::vector<std::string>{"theme-2.ogg", "theme-3.ogg", "theme.ogg"}));

    // A file already in the pack folder under its own name is taken as it is.
    writeFileBytes(packFolder + "/boss.ogg", {5});
    // A file already inside the pack folder is named as it stands and not copied again, so the
    // count rises only by that file.
    EXPECT_EQ(add(packFolder + "/boss.ogg"), "boss.ogg");
    EXPECT_EQ(packFiles().size(), 4u);
}

TEST_F(packFileTest, nothingIsCopiedWithoutAPackFolderOrAReadableFile) {
    const std::string theme = folder.file("theme.ogg");
    writeFileBytes(theme, {1});
    std::string name = "unset", reason;
    // With no pack folder nothing is done, the name keeps its value and the reason mentions
    // "General".
    EXPECT_FALSE(addPackFile(theme, "", name, reason));
    EXPECT_EQ(name, "unset");
    EXPECT_NE(reason.find("General"), std::string::npos) << reason;
    // A pack folder path taken by a file (a ROM path without an extension).
    writeFileBytes(packFolder, {0});
    add(theme, false);
    fs::remove(packFolder);
    // A missing source, a folder as source and a name holding a line break are each refused, and
    // nothing lands in the pack folder.
    add(folder.file("missing.ogg"), false);
    add(folder.path, false);
    add(folder.file("line\nend.ogg"), false);
    EXPECT_FALSE(fs::exists(packFolder + "/missing.ogg"));
}

}  // namespace
