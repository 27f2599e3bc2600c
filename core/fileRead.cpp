#include "core/fileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

readFile openRegularFile(const std::string& path) {
    // Without O_NONBLOCK, opening a pipe would wait for a writer before the check.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || fcntl(fd, F_SETFL, 0) != 0) {
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (!file) close(fd);
    return readFile(file);
}

uint64_t fileSize(std::FILE* file) {
    struct stat info;
    return fstat(fileno(file), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

bool readRegularFile(const std::string& path, size_t maxSize, std::vector<uint8_t>& bytes) {
    bytes.clear();
    readFile file = openRegularFile(path);
    if (!file) return false;
    const uint64_t size = fileSize(file.get());
    if (size > maxSize) return false;
    bytes.resize(static_cast<size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size()) return true;
    bytes.clear();
    return false;
}

bool forEachLine(const std::string& path, const std::function<void(const std::string&)>& visit) {
    readFile file = openRegularFile(path);
    if (!file) return false;
    char* buffer = nullptr;
    size_t capacity = 0;
    ssize_t length;
    std::string line;
    while ((length = getline(&buffer, &capacity, file.get())) > 0) {
        size_t end = static_cast<size_t>(length);
        if (buffer[end - 1] == '\n') {
            --end;
            if (end > 0 && buffer[end - 1] == '\r') --end;
        }
        line.assign(buffer, end);
        visit(line);
    }
    std::free(buffer);
    return true;
}

const char* lineEndFor(const std::string& line) { return !line.empty() && line.back() == '\r' ? "\r\n" : "\n"; }
