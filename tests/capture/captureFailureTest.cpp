// Captures that cannot be written: logged, and nothing left behind.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/fileSizeLimit.h"
#include "tests/video/videoFixture.h"

namespace {

namespace fs = std::filesystem;

class captureFailure : public videoFixture {
protected:
    void SetUp() override {
        videoFixture::SetUp();
        v->recordMode = 2;
        openSession();
        if (v->window) SDL_SetWindowPosition(v->window, 1400, 0);  // covering no other test's window
        v->drawFrame();
    }
    std::vector<std::string> filesIn(const std::string& path) const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(path, ec)) names.push_back(entry.path().filename().string());
        return names;
    }
    // A continuous capture of the next frame.
    void nextContinuousFrame() {
        ++p->frameCounter;
        v->runFrameTriggers();
    }
};

// The PNG cannot be written (a folder in its place, a full disk): the intermediate BMP
// goes all the same, and the log names the PNG and the reason (a full disk takes no log
// line either).
TEST_F(captureFailure, aConversionThatFailsLeavesNoBitmapAndIsLogged) {
    struct row {
        const char* what;
        bool folderInPlace;  // else the disk is full
        std::vector<std::string> left;
    };
    const row rows[] = {
        {"a folder where the PNG goes", true, {"shot.png"}},
        {"a full disk", false, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string shots = folder.file(r.folderInPlace ? "inPlace" : "full");
        fs::create_directory(shots);
        const std::string png = shots + "/shot.png";
        if (r.folderInPlace) fs::create_directory(png);
        // The BMP is written; the converter comes later.
        v->converterRunning = true;
        v->saveScreenImage(png, true);
        ASSERT_EQ(v->pendingConversions.size(), 1u);
        ASSERT_TRUE(fs::exists(v->pendingConversions[0].bitmapPath));
        {
            std::unique_ptr<fileSizeLimit> full;
            if (!r.folderInPlace) full = std::make_unique<fileSizeLimit>(0);
            v->finishConversions();
        }
        EXPECT_TRUE(v->pendingConversions.empty());
        EXPECT_EQ(filesIn(shots), r.left);
        if (r.folderInPlace) {
            EXPECT_EQ(logLines().back(), "Cannot write " + png + ": Is a directory");
        }
    }
}

// Continuous capture into a screen folder that cannot be made logs its first failure of
// a game only; every screenshot's failure is logged; the next game logs again.
TEST_F(captureFailure, continuousCaptureLogsItsFirstFailureOfAGame) {
    writeFileBytes(folder.file("screen"), {'x'});
    const size_t linesBefore = logLines().size();
    const auto failedLines = [&] {
        std::vector<std::string> failed;
        const std::vector<std::string> lines = logLines();
        for (size_t i = linesBefore; i < lines.size(); ++i) failed.push_back(lines[i]);
        for (const std::string& line : failed) {
            EXPECT_EQ(line.rfind("Cannot write " + folder.file("screen") + "/", 0), 0u) << line;
            EXPECT_NE(line.find(".png."), std::string::npos) << line << ": the BMP is named";
            EXPECT_EQ(line.substr(line.size() - 17), ": Not a directory") << line;
        }
        return failed.size();
    };
    v->continuousCapture = true;
    v->captureRate = 1;
    for (int frame = 0; frame < 6; ++frame) nextContinuousFrame();
    v->finishConversions();
    EXPECT_EQ(failedLines(), 1u);

    v->continuousCapture = false;
    for (int shot = 0; shot < 2; ++shot) {
        v->singleCaptureRequest = true;
        v->runFrameTriggers();
    }
    EXPECT_EQ(failedLines(), 3u);

    v->endSession();
    openSession();
    v->drawFrame();
    v->continuousCapture = true;
    v->captureRate = 1;
    for (int frame = 0; frame < 3; ++frame) nextContinuousFrame();
    EXPECT_EQ(failedLines(), 4u);
    EXPECT_TRUE(fs::is_regular_file(folder.file("screen")));
}

}  // namespace
