#pragma once
#include <string>

// Where the running program keeps its files. The settings object fills them at
// start-up and is reached here by the code below it, which must not know the settings.
struct programFolders {
    std::string programFolder;
    std::string shaderFolder;
    std::string logFolder;
    std::string logFile;
};

// Null until the settings object exists.
inline programFolders* gProgramFolders = nullptr;
