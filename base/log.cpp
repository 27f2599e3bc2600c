#include "base/log.h"

#include <cstdio>

#include "base/platform.h"
#include "base/programFolders.h"

void writeLog(const std::string& message) {
    if (!gProgramFolders) return;
    createFolder(gProgramFolders->logFolder);
    std::FILE* f = std::fopen(gProgramFolders->logFile.c_str(), "a");
    if (!f) return;
    std::fputs(message.c_str(), f);
    std::fputc('\n', f);
    std::fclose(f);
}
