/*
 * Checks how the audio pack is read and written: the condition parser, the comma-separated fields
 * of one rule line, the mapping of stored file names to paths inside the pack folder, and audio's
 * savePack and loadPack against a real "audio.txt". The pack folder is the ROM path without its
 * extension, here "game" beside "game.nes", and neither save nor load works anywhere else. A saved
 * file holds one "<mp3>" line per file and one "<music>" line per rule, and a load reads them back
 * into the same lists.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/audio.h"
#include "audio/audioPack.h"
#include "tests/support/inesBuilder.h"
#include "tests/support/namedPipe.h"

// In the namespace of the type, where the test printer looks for it.
std::ostream& operator<<(std::ostream& os, const ruleCondition& c) {
    return os << "{" << int(c.leftKind) << "," << c.leftValue << " op" << int(c.op) << " " << int(c.rightKind)
              << "," << c.rightValue << "}";
}

namespace {

// One condition text and the conditions it must parse to, in order.
struct conditionRow {
    const char* text;
    std::vector<ruleCondition> expected;
};

TEST(audioRule, parseConditions) {
    // A marks a RAM address in hex, $ a hex constant and W the written value, and an empty right
    // side compares with zero.
    const ruleCondition ram50IsOne{operandRam, 0x50, operandConstant, 1, compareEqual};
    // Reading a number stops at the first non-hex character, so "A5x0" is RAM 5 and "$1zz" is 1; W
    // takes no number, a constant keeps its low 16 bits (0x12345 gives 0x2345), and any other
    // letter, lowercase "a" included, reads as zero. A last "=" at index 3 or lower drops the
    // condition, so "A1==W" goes while "A01==W" stays.
    const conditionRow rows[] = {
        {"A50==$1", {ram50IsOne}},
        {" A50 == $1 ; A60!=W", {ram50IsOne, {operandRam, 0x60, operandWritten, 0, compareNotEqual}}},
        {"A50==$1;", {ram50IsOne}},
        {"A50==", {{operandRam, 0x50, operandZero, 0, compareEqual}}},
        {"A01==W", {{operandRam, 0x01, operandWritten, 0, compareEqual}}},
        {"A7ff>=A10", {{operandRam, 0x7FF, operandRam, 0x10, compareAtLeast}}},
        {"$ff<=A3", {{operandConstant, 0xFF, operandRam, 0x3, compareAtMost}}},
        {"W12==$12345", {{operandWritten, 0, operandConstant, 0x2345, compareEqual}}},
        {"A5x0==$1zz", {{operandRam, 0x5, operandConstant, 1, compareEqual}}},
        {"x123!=$4", {{operandZero, 0, operandConstant, 4, compareNotEqual}}},
        {"a123==$4", {{operandZero, 0, operandConstant, 4, compareEqual}}},
        // The last "=" decides: left "A50==$1" reads as RAM $50, right "$2".
        {"A50==$1,A60==$2", {{operandRam, 0x50, operandConstant, 2, compareEqual}}},
        // Dropped: no "=", last "=" too early, no known comparison, an operand without a number.
        {"A50>$1", {}},
        {"A1==W", {}},
        {"W==$5", {}},
        {"$5==A50", {}},
        {"A50+=$1", {}},
        {"A50==$", {}},
        {"Axy==$1", {}},
        {"", {}},
        {";;A3<A4;A10==$1", {{operandRam, 0x10, operandConstant, 1, compareEqual}}},
        // Only spaces go; a tab ends the address like any other non-digit.
        {"A10\t==$1", {{operandRam, 0x10, operandConstant, 1, compareEqual}}},
    };
    for (const conditionRow& r : rows) {
        SCOPED_TRACE(r.text);
        audioRule rule;
        rule.conditionText = r.text;
        // A leftover condition is put in first, so the check shows parsing replaces the list
        // rather than adding to it.
        rule.conditions.push_back({});
        rule.parseConditions();
        EXPECT_EQ(rule.conditions, r.expected);
        EXPECT_EQ(rule.conditionText, r.text) << "kept as typed";
    }
}

TEST(audioPackFile, ruleLinesReadOrSkipped) {
    struct row {
        const char* fields;
        bool ok;
        audioRule expected;
    };
    // Builds an expected rule in line order: priority, address, check flag, value, replace flag,
    // replacement, play type, file index, condition text, continue flag.
    auto rule = [](uint8_t priority, uint16_t address, bool check, uint8_t value, bool replace, uint8_t replacement,
                   uint8_t type, int16_t file, const char* text, bool next) {
        audioRule r;
        r.priority = priority;
        r.address = address;
        r.checkValue = check;
        r.value = value;
        r.replaceValue = replace;
        r.replacement = replacement;
        r.playType = type;
        r.fileIndex = file;
        r.conditionText = text;
        r.continueScan = next;
        return r;
    };
    // Eight fields are needed, the ninth and tenth are optional and more are ignored. Only an
    // exact "Y" sets a flag, so " Y", "y" and "Yes" read as off, yet value and replacement are
    // kept whatever the flags. Numbers may have leading spaces and hex a "0x" prefix; an empty
    // value field is refused, and the file index must fit 16 signed bits: 32767 and -32768 pass,
    // 70000 and -32769 do not.
    const row rows[] = {
        {"50,7f0,Y,12,Y,0,0,1,A10==$1,N", true, rule(50, 0x7F0, true, 0x12, true, 0, 0, 1, "A10==$1", false)},
        {"255,17f0,N,0,N,0,2,-1,,Y", true, rule(255, 0x17F0, false, 0, false, 0, 2, -1, "", true)},
        {"1,0x10,Y,ff,y,0,3,-2", true, rule(1, 0x10, true, 0xFF, false, 0, 3, -2, "", false)},
        {" 7,a, Y,3,Yes,4,1,32767,W==$1", true, rule(7, 0xA, false, 3, false, 4, 1, 32767, "W==$1", false)},
        {"1,2,Y,3,Y,4,5,6,x,Y,extra,fields", true, rule(1, 2, true, 3, true, 4, 5, 6, "x", true)},
        {"0,ffff,N,0,N,ff,255,-32768", true, rule(0, 0xFFFF, false, 0, false, 0xFF, 255, -32768, "", false)},
        // A number that does not fit its field would make another rule: the line is skipped.
        {"300,17f0,N,0,N,0,2,-1,,Y", false, {}},
        {"-1,7f0,N,0,N,0,2,-1", false, {}},
        {"1,12000,N,0,N,0,2,-1", false, {}},
        {"1,-1,N,0,N,0,2,-1", false, {}},
        {"1,0x10,Y,1ff,y,0,3,-2", false, {}},
        {"1,10,N,0,Y,100,3,-2", false, {}},
        {"1,10,N,0,Y,-1,3,-2", false, {}},
        {"1,10,N,0,N,0,256,-2", false, {}},
        {" 7,a, Y,3,Yes,4,1,70000,W==$1", false, {}},
        {"1,10,N,0,N,0,1,-32769", false, {}},
        {"1,2,Y,3,Y,4,5", false, {}},
        {"", false, {}},
        {"x,2,Y,3,Y,4,5,6", false, {}},
        {"1,g2,Y,3,Y,4,5,6", false, {}},
        {"1,2,Y,,Y,4,5,6", false, {}},
        {"1,2,Y,3,Y,4,5,2147483648", false, {}},
        {"1,80000000,Y,3,Y,4,5,6", false, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.fields);
        audioRule read;
        // No expected row has priority 99, so a refused line must leave it there.
        read.priority = 99;
        ASSERT_EQ(readRuleFields(r.fields, read), r.ok);
        const audioRule& e = r.ok ? r.expected : audioRule{};
        if (!r.ok) {
            EXPECT_EQ(read.priority, 99) << "left unchanged";
            continue;
        }
        EXPECT_EQ(read.priority, e.priority);
        EXPECT_EQ(read.address, e.address);
        EXPECT_EQ(read.checkValue, e.checkValue);
        EXPECT_EQ(read.value, e.value);
        EXPECT_EQ(read.replaceValue, e.replaceValue);
        EXPECT_EQ(read.replacement, e.replacement);
        EXPECT_EQ(read.playType, e.playType);
        EXPECT_EQ(read.fileIndex, e.fileIndex);
        EXPECT_EQ(read.conditionText, e.conditionText);
        EXPECT_EQ(read.continueScan, e.continueScan);
    }
    audioRule withConditions;
    // Reading also parses the condition text, so a loaded rule needs no separate parseConditions
    // call.
    ASSERT_TRUE(readRuleFields("1,2,N,0,N,0,0,0,A50==$1;A60!=W,N", withConditions));
    EXPECT_EQ(withConditions.conditions.size(), 2u) << "conditions parsed as read";
}

TEST(audioPackFile, packFilePaths) {
    // Names are joined under "/p" with backslashes turned into slashes; a ".." component, a
    // leading slash or backslash, and an empty name give an empty path, while ".." inside a name
    // and a "." component pass.
    const std::pair<const char*, const char*> rows[] = {
        {"a.ogg", "/p/a.ogg"},          {"sub/b.ogg", "/p/sub/b.ogg"},  {"sub\\c.ogg", "/p/sub/c.ogg"},
        {"x..y.ogg", "/p/x..y.ogg"},    {"./d.ogg", "/p/./d.ogg"},      {"../e.ogg", ""},
        {"sub/../../f.ogg", ""},        {"sub\\..\\g.ogg", ""},         {"/etc/passwd", ""},
        {"\\abs.ogg", ""},              {"..", ""},                     {"", ""},
    };
    for (const auto& [name, path] : rows) EXPECT_EQ(packFilePath("/p", name), path) << name;
}

class audioPack : public coreFixture {
protected:
    // The ROM sits at game.nes in a temporary folder, so the expected pack folder is "game" beside
    // it.
    void SetUp() override {
        coreFixture::SetUp();
        gCartridge->romPath = folder.file("game.nes");
        pack = folder.file("game");
    }
    // Reads the file as raw bytes, so carriage returns show exactly as written.
    std::string packText() {
        const std::vector<uint8_t> bytes = readFileBytes(pack + "/audio.txt");
        return std::string(bytes.begin(), bytes.end());
    }
    void writePack(const std::string& text) {
        std::filesystem::create_directories(pack);
        writeFileBytes(pack + "/audio.txt", std::vector<uint8_t>(text.begin(), text.end()));
    }
    audio a;
    std::string pack;
};

TEST_F(audioPack, savesTheLinesAsTheFileHoldsThem) {
    a.audioFiles = {"title.ogg", "sub\\boss.ogg", ""};
    audioRule r;
    r.priority = 50;
    r.address = 0x7F0;
    r.checkValue = true;
    r.value = 0x12;
    r.replaceValue = true;
    r.replacement = 0;
    r.playType = 0;
    r.fileIndex = 1;
    r.conditionText = "A10==$1";
    audioRule s;
    s.address = 0x1;
    s.fileIndex = -2;
    s.playType = 3;
    s.continueScan = true;
    a.rules = {r, s};
    ASSERT_TRUE(a.savePack()) << "the pack folder is created";
    // Each rule line ends with a comma, and names are written as stored, backslash included.
    EXPECT_EQ(packText(),
              "<mp3>title.ogg\n<mp3>sub\\boss.ogg\n<mp3>\n"
              "<music>50,7f0,Y,12,Y,0,0,1,A10==$1,N,\n"
              "<music>0,1,N,0,N,0,3,-2,,Y,\n");
    // No audio.txt.tmp may remain after the save.
    EXPECT_FALSE(std::filesystem::exists(pack + "/audio.txt.tmp"));
    EXPECT_EQ(a.rulesFolder, pack);
}

TEST_F(audioPack, saveThenLoadGivesTheSameFilesAndRules) {
    a.audioFiles = {"a.ogg", "b c.ogg", "../outside.ogg"};
    for (int i = 0; i < 4; ++i) {
        audioRule r;
        r.priority = static_cast<uint8_t>(10 * i + 5);
        r.address = static_cast<uint16_t>(0x1234 * i);
        r.checkValue = i & 1;
        r.value = static_cast<uint8_t>(0xA0 + i);
        r.replaceValue = i & 2;
        r.replacement = static_cast<uint8_t>(i);
        r.playType = static_cast<uint8_t>(i);
        r.fileIndex = static_cast<int16_t>(i - 2);
        r.conditionText = i == 2 ? " A50 == $1 ; A60!=W" : "";
        r.parseConditions();
        r.continueScan = i == 3;
        a.rules.push_back(r);
    }
    ASSERT_TRUE(a.savePack());
    audio b;
    b.loadPack();
    EXPECT_EQ(b.audioFiles, a.audioFiles) << "unsafe names are kept as they were";
    ASSERT_EQ(b.rules.size(), a.rules.size());
    for (size_t i = 0; i < a.rules.size(); ++i) {
        SCOPED_TRACE(i);
        // Comparing the written lines checks every stored field at once; the parsed conditions and
        // continue flag are compared besides.
        EXPECT_EQ(ruleLine(b.rules[i]), ruleLine(a.rules[i]));
        EXPECT_EQ(b.rules[i].conditions, a.rules[i].conditions);
        EXPECT_EQ(b.rules[i].continueScan, a.rules[i].continueScan);
    }
    EXPECT_EQ(b.rulesFolder, pack);
}

TEST_F(audioPack, aCommaInAConditionIsNeverWrittenAndItsMeaningSurvives) {
    audioRule r;
    // A comma in the condition text would split the line, so the save writes it as a dot; an
    // operand ends at any non-hex character, so "A5.0" and "$1.2" parse like "A5,0" and "$1,2".
    r.conditionText = "A5,0==$1,2";
    r.parseConditions();
    a.rules = {r};
    ASSERT_TRUE(a.savePack());
    EXPECT_EQ(packText(), "<music>0,0,N,0,N,0,0,-1,A5.0==$1.2,N,\n");
    audio b;
    b.loadPack();
    ASSERT_EQ(b.rules.size(), 1u);
    EXPECT_EQ(b.rules[0].conditions, r.conditions);
    EXPECT_FALSE(b.rules[0].continueScan);
}

TEST_F(audioPack, loadReadsKnownLinesAndSkipsTheRest) {
    // Only lines starting with lowercase "<mp3>" or "<music>" count: "<MP3>", a leading space, a
    // comment and a short rule line are skipped, an empty "<mp3>" keeps an empty name, and the
    // last line needs no line end.
    writePack("<mp3>one.ogg\r\n<music>1,10,N,0,N,0,0,0,,N,\r\n<MP3>x\n <mp3>y\n<music>short,line\n<mp3>\n"
              "# comment\n<music>2,20,Y,5,N,0,1,1,A10==$3,Y,\n<mp3>two.ogg");
    a.loadPack();
    EXPECT_EQ(a.audioFiles, (std::vector<std::string>{"one.ogg", "", "two.ogg"}));
    ASSERT_EQ(a.rules.size(), 2u);
    EXPECT_EQ(a.rules[0].address, 0x10);
    EXPECT_EQ(a.rules[0].conditionText, "") << "the carriage return belongs to the line end";
    EXPECT_EQ(a.rules[1].address, 0x20);
    EXPECT_TRUE(a.rules[1].continueScan);
    EXPECT_EQ(a.rules[1].conditions.size(), 1u);
}

TEST_F(audioPack, loadWithoutAFileKeepsTheListsAndAnEmptyFileEmptiesThem) {
    a.audioFiles = {"kept.ogg"};
    a.rules.resize(2);
    a.loadPack();
    EXPECT_EQ(a.audioFiles.size(), 1u) << "no pack folder";
    // A folder named audio.txt is not read, and both lists stay.
    std::filesystem::create_directories(pack + "/audio.txt");
    a.loadPack();
    EXPECT_EQ(a.rules.size(), 2u) << "\"audio.txt\" is a folder";
    std::filesystem::remove(pack + "/audio.txt");
    // An existing but empty file clears both lists.
    writePack("");
    a.loadPack();
    EXPECT_TRUE(a.audioFiles.empty());
    EXPECT_TRUE(a.rules.empty());
    // Lines with other tags are ignored, and the file list is still replaced by the empty result.
    writePack("<tile>1\n");
    a.audioFiles = {"x"};
    a.loadPack();
    EXPECT_TRUE(a.audioFiles.empty()) << "only other lines";
}

TEST_F(audioPack, aPackFolderTakenByAFileIsNeitherReadNorWritten) {
    writeFileBytes(pack, {'x'});
    a.audioFiles = {"kept.ogg"};
    a.loadPack();
    EXPECT_EQ(a.audioFiles.size(), 1u);
    EXPECT_FALSE(a.savePack());
    EXPECT_EQ(readFileBytes(pack), std::vector<uint8_t>{'x'});
}

TEST_F(audioPack, withoutARomPathNothingIsReadOrWritten) {
    // With no ROM path there is no pack folder, so nothing may be read or written.
    gCartridge->romPath.clear();
    a.audioFiles = {"kept.ogg"};
    a.loadPack();
    EXPECT_EQ(a.audioFiles.size(), 1u);
    EXPECT_FALSE(a.savePack()) << "never at the root of the file system";
    EXPECT_TRUE(a.rulesFolder.empty());
}

// Only the line end ("\n", with a carriage return before it) ends a line: a file name
// ending in a carriage return of its own keeps it through a save and a load.
TEST_F(audioPack, aFileNameEndingInACarriageReturnKeepsIt) {
    // Only one carriage return before the newline is dropped, so "a.ogg\r\r\n" keeps one, and so
    // does the rule's condition text.
    writePack("<mp3>a.ogg\r\r\n<mp3>b.ogg\r\n<mp3>c.ogg\n<music>0,10,N,0,N,0,0,0,A10==$1\r\r\n");
    a.loadPack();
    const std::vector<std::string> files = {"a.ogg\r", "b.ogg", "c.ogg"};
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as written by hand" : "as saved");
        EXPECT_EQ(a.audioFiles, files);
        ASSERT_EQ(a.rules.size(), 1u);
        EXPECT_EQ(a.rules[0].conditionText, "A10==$1\r");
        ASSERT_TRUE(a.savePack());
        a.loadPack();
    }
    // Saving writes plain newlines, so b.ogg's own line loses its carriage return while the kept
    // ones stay.
    EXPECT_EQ(packText(), "<mp3>a.ogg\r\r\n<mp3>b.ogg\n<mp3>c.ogg\n<music>0,10,N,0,N,0,0,0,A10==$1\r,N,\n");
}

// A named pipe in place of "audio.txt" is not opened for reading: it would wait for a writer.
TEST_F(audioPack, aNamedPipeInPlaceOfTheFileIsNotRead) {
    std::filesystem::create_directories(pack);
    namedPipe pipe(pack + "/audio.txt");
    ASSERT_TRUE(pipe.made);
    a.audioFiles = {"kept.ogg"};
    a.loadPack();
    EXPECT_FALSE(pipe.readerWaited());
    // The file list stays as it was, as when the file is missing.
    EXPECT_EQ(a.audioFiles, std::vector<std::string>{"kept.ogg"});
}

}  // namespace
