/*
 * Linux-specific helpers for the executable's folder, formatted local time and folder creation;
 * errors are swallowed rather than reported.
 */
#include "app/platform.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return ".";
    return exe.parent_path().string();
}

std::string localTimeText(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    // strftime gives 0 when the text needs more than 63 characters, so an overlong format yields
    // an empty string.
    size_t n = std::strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}

void createFolder(const std::string& path) {
    std::error_code ec;
    fs::create_directory(path, ec);
}
