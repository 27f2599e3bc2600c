/*
 * Thin wrappers over std::filesystem, std::chrono and the C time functions that report failure
 * through fallback values instead of exceptions.
 */
#include "base/platform.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string executableFolder() {
    std::error_code ec;
    // /proc/self/exe exists on Linux; when it cannot be read, the current folder is returned
    // instead.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return ".";
    return exe.parent_path().string();
}

int64_t monotonicMicroseconds() {
    using clock = std::chrono::steady_clock;
    // The first call sets time zero.
    static const clock::time_point start = clock::now();
    return std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - start).count();
}

std::string localTimeText(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    // strftime returns 0 when the text does not fit in 64 bytes, which yields an empty string.
    size_t n = std::strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}

void createFolder(const std::string& path) {
    std::error_code ec;
    fs::create_directory(path, ec);
}

std::string absolutePath(const std::string& path) {
    if (path.empty()) return path;
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute.string();
}
