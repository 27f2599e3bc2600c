#include "core/fileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr const char* byteOrderMark = "\xEF\xBB\xBF";

}  // namespace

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
    if (!file || fileSize(file.get()) > maxTextFile) return false;
    std::vector<char> buffer(64u << 10);
    std::string line;
    // Past maxTextLine a line is only looked through for its end; a carriage return
    // before "\n" may take it one byte over.
    bool overlong = false;
    bool first = true;
    auto take = [&](const char* from, size_t length) {
        if (overlong) return;
        if (line.size() + length > maxTextLine + 1) {
            overlong = true;
            line.clear();
            return;
        }
        line.append(from, length);
    };
    auto finish = [&] {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!overlong && line.size() <= maxTextLine) visit(line);
        line.clear();
        overlong = false;
    };
    // The size is checked again while reading (a file may grow, or say it is empty):
    // what lies past the limit is not read, the line it cuts not visited.
    uint64_t total = 0;
    size_t read;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0) {
        total += read;
        if (total > maxTextFile) {
            overlong = true;
            break;
        }
        const char* at = buffer.data();
        const char* end = at + read;
        if (first) {
            first = false;
            if (read >= 3 && std::memcmp(at, byteOrderMark, 3) == 0) at += 3;
        }
        while (at < end) {
            const char* feed = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
            if (!feed) {
                take(at, size_t(end - at));
                break;
            }
            take(at, size_t(feed - at));
            finish();
            at = feed + 1;
        }
    }
    // The last line, without "\n": a carriage return at its end is its own.
    if (!overlong && !line.empty() && line.size() <= maxTextLine) visit(line);
    return true;
}

const char* lineEndFor(const std::string& line) { return !line.empty() && line.back() == '\r' ? "\r\n" : "\n"; }

const char* textStartFor(const std::string& text) {
    return text.compare(0, 3, byteOrderMark) == 0 ? byteOrderMark : "";
}
