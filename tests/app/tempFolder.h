/*
 * A temporary folder for each test and whole-file helpers that read and write bytes without
 * newline translation, so line ending tests see exactly the bytes written.
 */
#pragma once
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

// A fresh folder under the system's temporary folder, removed with the object.
class tempFolder {
public:
    tempFolder() {
        std::random_device seed;
        // A random number in the name, so that folders made at the same time get different paths.
        path = (std::filesystem::temp_directory_path() / ("mirvo-test-" + std::to_string(seed()))).string();
        std::filesystem::create_directories(path);
    }
    ~tempFolder() {
        // Removal errors are ignored rather than thrown from the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// A file that cannot be opened reads as an empty string.
inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeWholeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary);
    out << contents;
}
