#pragma once
// The inputs of the pack harnesses: byte 0 is the target's choice (its bits say what),
// then files one after the other. The first file has a name the target gives; each
// later one starts with a line "@@" and its name. A name that leaves its folder (empty,
// "..", a "/" or a NUL) drops its file.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct fuzzFile {
    std::string name;
    std::string bytes;
};

constexpr const char* fuzzFileMark = "\n@@";

inline bool plainFuzzName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

inline std::vector<fuzzFile> splitFuzzFiles(const uint8_t* data, size_t size, const std::string& firstName) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string mark = fuzzFileMark;
    std::vector<fuzzFile> files;
    std::string name = firstName;
    size_t start = 0;
    for (;;) {
        const size_t next = text.find(mark, start);
        const std::string bytes = text.substr(start, next == std::string::npos ? std::string::npos : next - start);
        if (plainFuzzName(name)) files.push_back({name, bytes});
        if (next == std::string::npos) break;
        const size_t nameStart = next + mark.size();
        const size_t nameEnd = text.find('\n', nameStart);
        if (nameEnd == std::string::npos) break;
        name = text.substr(nameStart, nameEnd - nameStart);
        start = nameEnd + 1;
    }
    return files;
}

inline std::vector<uint8_t> joinFuzzFiles(uint8_t choice, const std::vector<fuzzFile>& files) {
    std::string text(1, static_cast<char>(choice));
    for (size_t i = 0; i < files.size(); ++i) {
        if (i > 0) text += fuzzFileMark + files[i].name + "\n";
        text += files[i].bytes;
    }
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Empties a folder (made if missing) and writes the files into it.
inline void writeFuzzFiles(const std::string& folder, const std::vector<fuzzFile>& files) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    for (const fuzzFile& file : files) {
        std::ofstream out(folder + "/" + file.name, std::ios::binary | std::ios::trunc);
        out.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
    }
}

// A file's bytes; empty when it cannot be read.
inline std::string readFuzzFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
