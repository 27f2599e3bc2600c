#include "app/config.h"

#include "base/log.h"
#include "base/platform.h"
#include "base/strings.h"
#include "core/coreLinks.h"
#include "core/fileRead.h"
#include "core/fileWrite.h"

config* gConfig = nullptr;

config::config(const std::string& folder) {
    programFolder = folder.empty() ? executableFolder() : folder;
    if (!readSettingsFile()) gamePath = programFolder + "/";
    shaderFolder = programFolder + "/shader/";
    logFolder = programFolder + "/log/";
    logFile = logFolder + localTimeText("%Y%m%d%H%M%S") + ".log";
    gLinks.gamePath = &gamePath;
    gLinks.programFolder = programFolder;
    gLinks.writeLog = writeLog;
    setLogFolders(this);
}

config::~config() {
    writeSettingsFile();
    if (gLinks.gamePath == &gamePath) gLinks.gamePath = nullptr;
    gLinks.writeLog = nullptr;
    if (gProgramFolders == this) setLogFolders(nullptr);
}

bool config::readSettingsFile() {
    // A file edited on another system may end its lines with CR LF: the one CR before
    // the LF belongs to the line end, any other to the line.
    settingsVersion = 0;
    return forEachLine(settingsPath(), [this](const std::string& line) { parseSettingsLine(line); });
}

void config::parseSettingsLine(const std::string& line) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) return;
    std::string section = line.substr(0, colon);
    std::string rest = line.substr(colon + 1);
    if (section == "version") {
        int32_t number;
        if (parseLeadingInt(rest, number)) settingsVersion = number;
    } else if (section == "gamePath") {
        gamePath = rest;
    } else if (section == "input") {
        if (settingsVersion != 0) parseInputSettings(rest);
    } else if (section == "video") {
        parseVideoSettings(rest);
    } else if (section == "audio") {
        parseAudioSettings(rest);
    }
}

void config::writeSettingsFile() {
    std::string out = "version:1\n";
    // A path that ends in CR gets one more, which the reader takes as the line end's.
    out += "gamePath:" + gamePath + (!gamePath.empty() && gamePath.back() == '\r' ? "\r\n" : "\n");
    writeInputSettings(out);
    writeVideoSettings(out);
    writeAudioSettings(out);
    std::string problem;
    if (!writeFileReplacing(settingsPath(), reinterpret_cast<const uint8_t*>(out.data()), out.size(), problem))
        writeLog(failedWriteLine(settingsPath(), problem));
}
