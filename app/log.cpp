/*
 * Appends each message as a line to config's log file after creating its folder; without gConfig
 * nothing is written.
 */
#include "app/log.h"

#include <cstdio>

#include "app/config.h"
#include "app/platform.h"

void writeLog(const std::string& message) {
    if (!gConfig) return;
    createFolder(gConfig->logFolder);
    std::FILE* f = std::fopen(gConfig->logFile.c_str(), "a");
    if (!f) return;
    std::fputs(message.c_str(), f);
    std::fputc('\n', f);
    std::fclose(f);
}
