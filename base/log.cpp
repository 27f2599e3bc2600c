/*
 * Each line opens, appends to and closes the log file under one mutex, so threads never interleave
 * lines and the folders cannot change during a write.
 */
#include "base/log.h"

#include <cstdio>
#include <mutex>

#include "base/platform.h"
#include "base/programFolders.h"

namespace {

std::mutex logLock;

}  // namespace

void writeLog(const std::string& message) {
    std::lock_guard<std::mutex> hold(logLock);
    if (!gProgramFolders) return;
    createFolder(gProgramFolders->logFolder);
    std::FILE* f = std::fopen(gProgramFolders->logFile.c_str(), "a");
    if (!f) return;
    std::fputs(message.c_str(), f);
    std::fputc('\n', f);
    std::fclose(f);
}

void setLogFolders(programFolders* folders) {
    std::lock_guard<std::mutex> hold(logLock);
    gProgramFolders = folders;
}
