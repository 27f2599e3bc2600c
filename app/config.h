#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/programFolders.h"

// Program folders and the settings file "mirvo.ini", read once at start-up and
// written once at exit.
class config : public programFolders {
public:
    // An empty folder means the folder of the running executable.
    explicit config(const std::string& folder = "");
    ~config();

    std::string gamePath;
    int32_t settingsVersion = 0;

    bool readSettingsFile();
    void parseSettingsLine(const std::string& line);
    void writeSettingsFile();
    std::string settingsPath() const { return programFolder + "/mirvo.ini"; }
};

extern config* gConfig;

// One parser and one writer per owner of settings lines.
void parseInputSettings(const std::string& rest);
void parseVideoSettings(const std::string& rest);
void parseAudioSettings(const std::string& rest);
void writeInputSettings(std::string& out);
void writeVideoSettings(std::string& out);
void writeAudioSettings(std::string& out);
