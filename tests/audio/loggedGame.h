/*
 * Points the program-wide folders at a log folder inside the test's own folder for the length of
 * each test, and reads that log back as lines.
 */
#pragma once
// An audio game whose log is written to its own folder and read back.
#include <fstream>
#include <string>
#include <vector>

#include "base/programFolders.h"
#include "tests/audio/audioFixture.h"

class loggedAudioGame : public audioGame {
protected:
    void SetUp() override {
        audioGame::SetUp();
        folders.logFolder = folder.file("log");
        folders.logFile = folders.logFolder + "/log.txt";
        gProgramFolders = &folders;
    }
    void TearDown() override {
        // Cleared first, since gProgramFolders holds the address of this fixture's own member.
        gProgramFolders = nullptr;
        audioGame::TearDown();
    }
    std::vector<std::string> logLines() const {
        std::ifstream in(folders.logFile);
        std::vector<std::string> lines;
        // A log that was never written gives no lines, because the stream fails to open and
        // getline stops at once.
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    programFolders folders;
};
