#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/config.h"
#include "audio/audio.h"
#include "core/globals.h"
#include "core/input.h"
#include "tests/app/tempFolder.h"
#include "tests/support/fileSizeLimit.h"
#include "video/video.h"

namespace {

// The settings file written at exit cannot be written: the old file stays, and the log
// says which file and why.
TEST(settingsWrite, aSettingsFileThatCannotBeWrittenIsLogged) {
    struct row {
        const char* what;
        bool folderInPlace;  // else the disk is full
        const char* problem;
    };
    const row rows[] = {
        {"a folder where the file goes", true, "Is a directory"},
        {"a full disk", false, "File too large"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        tempFolder folder;
        const std::string settings = folder.path + "/mirvo.ini";
        if (r.folderInPlace) std::filesystem::create_directory(settings);
        else writeWholeFile(settings, "version:1\n");
        gInput = new input;
        gVideo = new video;
        gAudio = new audio;
        gConfig = new config(folder.path);
        const std::string logFile = gConfig->logFile;
        {
            // Room for the log's line, not for the settings.
            std::unique_ptr<fileSizeLimit> full;
            if (!r.folderInPlace) full = std::make_unique<fileSizeLimit>(300);
            delete gConfig;
            gConfig = nullptr;
        }
        delete gAudio;
        gAudio = nullptr;
        delete gVideo;
        gVideo = nullptr;
        delete gInput;
        gInput = nullptr;
        EXPECT_EQ(readWholeFile(logFile), "Cannot write " + settings + ": " + r.problem + "\n");
        if (!r.folderInPlace) {
            EXPECT_EQ(readWholeFile(settings), "version:1\n");
        }
    }
}

}  // namespace
