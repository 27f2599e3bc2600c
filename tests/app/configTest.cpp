/*
 * Tests the settings file reader and writer and the log writer, each test over its own temporary
 * folder. SetUp makes fresh input, video and audio globals; createConfig builds gConfig over the
 * folder, which reads mirvo.ini there if present, and destroyConfig deletes it, which writes the
 * file back from the globals' current values. Tests therefore check either what the globals hold
 * after construction or what the file holds after destruction. TearDown deletes the config before
 * the other globals, because its writing at destruction reads their values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/config.h"
#include "audio/audio.h"
#include "base/log.h"
#include "core/globals.h"
#include "core/input.h"
#include "tests/app/tempFolder.h"
#include "tests/support/namedPipe.h"
#include "tests/support/settingsSnapshot.h"
#include "video/video.h"

namespace {

// Fixture over the four settings globals; every test starts with no gConfig and with default
// input, video and audio objects.
class configTest : public ::testing::Test {
protected:
    void SetUp() override {
        gInput = new input;
        gVideo = new video;
        gAudio = new audio;
    }
    // Callable in the middle of a test, together with SetUp, to start again from defaults without
    // changing folders.
    void TearDown() override {
        destroyConfig();
        delete gInput;
        gInput = nullptr;
        delete gVideo;
        gVideo = nullptr;
        delete gAudio;
        gAudio = nullptr;
    }
    // The constructor reads the folder's settings file, so any file a test wants read must be
    // written before this call.
    void createConfig() { gConfig = new config(folder.path); }
    void destroyConfig() {
        delete gConfig;
        gConfig = nullptr;
    }
    std::string settingsFile() const { return folder.path + "/mirvo.ini"; }

    // A new folder for each test, so a settings file written by one test never reaches another.
    tempFolder folder;
};

// Each row is one settings line and the change it should make to a snapshot of all settings; a
// null change means the whole snapshot must stay equal. Key names are case-sensitive, trailing
// junk after a number is accepted ("29abc" gives 29), out-of-range values leave everything
// unchanged, and an editrecordtype of 258 is refused rather than cut to a byte as 2.
TEST_F(configTest, settingsLines) {
    using change = std::function<void(settingsSnapshot&)>;
    struct row {
        const char* line;
        change expected;  // null: nothing changes
    };
    // Scancode indexes: a controller line for controller c and button b sets scancodes[c * 8 + b]
    // (1,3 gives 11), and setting n sets scancodes[16 + n] (7 gives 23). Both usepack flags read
    // "N" and lower-case "y" as off, while edgetile is inverted: "N" sets ignoreEdgeTiles.
    const row rows[] = {
        {"version:3", [](settingsSnapshot& s) { s.settingsVersion = 3; }},
        {"version:x", nullptr},
        {"Version:3", nullptr},
        {"gamePath:C:/games/a.nes", [](settingsSnapshot& s) { s.gamePath = "C:/games/a.nes"; }},
        {"gamePath:", [](settingsSnapshot& s) { s.gamePath = ""; }},
        {"input:controller,1,3,44", [](settingsSnapshot& s) { s.scancodes[11] = 44; }},
        {"input:controller,0,7,29abc", [](settingsSnapshot& s) { s.scancodes[7] = 29; }},
        {"input:controller,2,0,44", nullptr},
        {"input:controller,0,8,44", nullptr},
        {"input:controller,0,1", nullptr},
        {"input:controller,0,1,512", nullptr},
        {"input:controller,0,1,-1", nullptr},
        {"input:controller,0,1,99999999999", nullptr},
        {"input:setting,7,100", [](settingsSnapshot& s) { s.scancodes[23] = 100; }},
        {"input:setting,8,100", nullptr},
        {"input:setting,2", nullptr},
        {"input:bogus,1,2", nullptr},
        {"video:screensize,3,640,480",
         [](settingsSnapshot& s) { s.screenSizeMode = 3; s.customWidth = 640; s.customHeight = 480; }},
        {"video:screensize,3,0,480", nullptr},
        {"video:screensize,3,4097,480", nullptr},
        {"video:screensize,9,640,480", nullptr},
        {"video:screensize,3,640", nullptr},
        {"video:screensize,3,640,4294967296", nullptr},
        {"video:usepack,N", [](settingsSnapshot& s) { s.videoUsePack = false; }},
        {"video:usepack,y", [](settingsSnapshot& s) { s.videoUsePack = false; }},
        {"video:usepack", nullptr},
        {"video:", nullptr},
        {"video:editrecordtype,2", [](settingsSnapshot& s) { s.recordMode = 2; }},
        {"video:editrecordtype,258", nullptr},
        {"video:editrecordtype,3", nullptr},
        {"video:editrecordtype,-1", nullptr},
        {"video:editrecordtype,x", nullptr},
        {"video:edgetile,N", [](settingsSnapshot& s) { s.ignoreEdgeTiles = true; }},
        {"video:edgetile,Y", nullptr},
        {"video:chrRamMatch,Y", [](settingsSnapshot& s) { s.chrRamMatch = true; }},
        {"video:caprate,30", [](settingsSnapshot& s) { s.captureRate = 30; }},
        {"video:caprate,0", nullptr},
        {"video:caprate,1000", nullptr},
        {"audio:usepack,N", [](settingsSnapshot& s) { s.audioUsePack = false; }},
        {"audio:usepack,Y,extra", nullptr},
        {"audio:other,N", nullptr},
        {"no colon here", nullptr},
        {"unknown:1,2,3", nullptr},
        {"", nullptr},
    };
    createConfig();
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        // Every row starts from the defaults.
        TearDown();
        // Destroying the previous config writes the file, and without removing it the next config
        // would start from the previous row's result instead of from the defaults.
        std::filesystem::remove(settingsFile());
        SetUp();
        createConfig();
        // Non-default values, so that rows which set the game path to "" or the version to 3 show
        // up as a change.
        gConfig->gamePath = "start";
        gConfig->settingsVersion = 1;
        // Taken before the line is parsed, then edited by the row's change; the comparison below
        // covers every field, so a line that changes anything unexpected fails.
        settingsSnapshot expected = settingsSnapshot::take();
        if (r.expected) r.expected(expected);
        gConfig->parseSettingsLine(r.line);
        EXPECT_TRUE(settingsSnapshot::take() == expected);
    }
}

// The input lines that come before any version line, or after "version:0", are ignored, so
// bindings 0 and 1 keep their defaults 29 and 27, while the line after "version:1" sets binding 2
// to 46. The caprate line after "version:0" still applies, so only input lines wait for the
// version.
TEST_F(configTest, inputLinesNeedANonZeroVersionBeforeThem) {
    writeWholeFile(settingsFile(),
                   "input:controller,0,0,44\nversion:0\ninput:controller,0,1,45\nvideo:caprate,7\n"
                   "version:1\ninput:controller,0,2,46\n");
    createConfig();
    EXPECT_EQ(gInput->bindings[0].scancode, 29);
    EXPECT_EQ(gInput->bindings[1].scancode, 27);
    EXPECT_EQ(gInput->bindings[2].scancode, 46);
    EXPECT_EQ(gVideo->captureRate, 7);
}

TEST_F(configTest, noFileGivesDefaultsAndWritesThemAtExit) {
    createConfig();
    EXPECT_EQ(gConfig->gamePath, folder.path + "/");
    EXPECT_EQ(gConfig->shaderFolder, folder.path + "/shader/");
    EXPECT_EQ(gConfig->logFolder, folder.path + "/log/");
    // The log file's name has a fixed length of 18 characters after the log folder's path.
    EXPECT_EQ(gConfig->logFile.size(), gConfig->logFolder.size() + 14 + 4);
    EXPECT_EQ(gVideo->customWidth, 256);
    EXPECT_EQ(gVideo->customHeight, 240);
    destroyConfig();
    std::string text = readWholeFile(settingsFile());
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "every line ends in a newline";
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(lines.size(), 33u);
    EXPECT_EQ(lines[0], "version:1");
    EXPECT_EQ(lines[1], "gamePath:" + folder.path + "/");
    EXPECT_EQ(lines[2], "input:controller,0,0,29");
    EXPECT_EQ(lines[3], "input:controller,1,0,0");
    EXPECT_EQ(lines[4], "input:controller,0,1,27");
    EXPECT_EQ(lines[18], "input:setting,0,70");
    EXPECT_EQ(lines[26], "video:screensize,1,256,240");
    EXPECT_EQ(lines[27], "video:usepack,Y");
    EXPECT_EQ(lines[28], "video:editrecordtype,0");
    EXPECT_EQ(lines[29], "video:edgetile,Y");
    EXPECT_EQ(lines[30], "video:chrRamMatch,N");
    EXPECT_EQ(lines[31], "video:caprate,5");
    EXPECT_EQ(lines[32], "audio:usepack,Y");
}

// The game path contains a colon, which shows that only the first colon separates the key from the
// value.
TEST_F(configTest, writeReadWriteGivesIdenticalBytes) {
    createConfig();
    gInput->bindings[9].scancode = 4;
    gVideo->screenSizeMode = 3;
    gVideo->customWidth = 800;
    gVideo->ignoreEdgeTiles = true;
    gAudio->usePack = false;
    gConfig->gamePath = "/roms/a:b.nes";
    destroyConfig();
    std::string first = readWholeFile(settingsFile());
    // Fresh globals, so that the values checked next can only have come from the file.
    TearDown();
    SetUp();
    createConfig();
    EXPECT_EQ(gInput->bindings[9].scancode, 4);
    EXPECT_EQ(gConfig->gamePath, "/roms/a:b.nes");
    destroyConfig();
    EXPECT_EQ(readWholeFile(settingsFile()), first);
}

// Each line's CR before its LF is dropped, as the game path, the video flag and the setting
// binding show.
TEST_F(configTest, carriageReturnsBelongToTheLineEnd) {
    writeWholeFile(settingsFile(), "version:1\r\ngamePath:/x/y.nes\r\nvideo:usepack,N\r\ninput:setting,1,42\r\n");
    createConfig();
    EXPECT_EQ(gConfig->gamePath, "/x/y.nes");
    EXPECT_FALSE(gVideo->usePack);
    EXPECT_EQ(gInput->bindings[17].scancode, 42);
}

// Only the one CR before a line's LF is its line end: a game path that ends in CR
// keeps it, written with one more CR so that it reads back the same.
TEST_F(configTest, aGamePathEndingInACarriageReturnReadsBackTheSame) {
    for (const std::string path : {"/roms/game\r", "/roms/game\r\r", "\r"}) {
        SCOPED_TRACE(testing::Message() << path.size() << " characters");
        createConfig();
        gConfig->gamePath = path;
        destroyConfig();
        createConfig();
        EXPECT_EQ(gConfig->gamePath, path);
        destroyConfig();
    }
    writeWholeFile(settingsFile(), "gamePath:/roms/last\r");  // no LF: the CR is the path's
    createConfig();
    EXPECT_EQ(gConfig->gamePath, "/roms/last\r");
}

// With a folder in place of the settings file, the config still starts from defaults, and
// destroying it leaves the folder there and no file whose name contains ".tmp".
TEST_F(configTest, unwritableSettingsFileLeavesNoTemporary) {
    std::filesystem::create_directory(settingsFile());  // a folder where the file should be
    createConfig();
    EXPECT_EQ(gConfig->gamePath, folder.path + "/");
    destroyConfig();
    EXPECT_TRUE(std::filesystem::is_directory(settingsFile()));
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "no temporary left";
}

// readerWaited is false only if the config never blocked opening the pipe for reading, and the
// defaults show that nothing was read from it.
TEST_F(configTest, aSettingsFileThatIsANamedPipeIsNotReadAndBlocksNothing) {
    namedPipe pipe(settingsFile());
    ASSERT_TRUE(pipe.made);
    createConfig();
    EXPECT_FALSE(pipe.readerWaited());
    EXPECT_EQ(gConfig->gamePath, folder.path + "/");
}

// Each call appends its text and a newline to the file named by logFile; before any config exists,
// a call creates no log folder.
TEST_F(configTest, writeLogAppendsLinesToThisRunsFile) {
    writeLog("before config");  // no config yet: nothing happens
    EXPECT_FALSE(std::filesystem::exists(folder.path + "/log"));
    createConfig();
    writeLog("Unsupported mapper:5");
    writeLog("second");
    EXPECT_EQ(readWholeFile(gConfig->logFile), "Unsupported mapper:5\nsecond\n");
    destroyConfig();
    writeLog("after config");
}

// A file stands where the log folder should go: the log line is lost and that file keeps its
// contents.
TEST_F(configTest, writeLogWithAnUncreatableFolderWritesNothing) {
    writeWholeFile(folder.path + "/log", "a file where the log folder should be");
    createConfig();
    writeLog("lost");
    EXPECT_FALSE(std::filesystem::exists(gConfig->logFile));
    EXPECT_EQ(readWholeFile(folder.path + "/log"), "a file where the log folder should be");
}

}  // namespace
