#include "core/fileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <system_error>

namespace {

size_t nameStart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

size_t nameLimit(const std::string& path) {
    const size_t start = nameStart(path);
    const std::string folder = start == 0 ? "." : path.substr(0, start);
    const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
}

// A new file for writing beside path, as open's mode 0666 and the umask give it, like
// the file it replaces. A name near the folder's limit gets a short temporary name that
// no other file has, so adding ".tmp" cannot make the write impossible.
int createTemporary(const std::string& path, std::string& temporary) {
    constexpr int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    if (path.size() - nameStart(path) + 4 <= nameLimit(path)) {
        temporary = path + ".tmp";
        return open(temporary.c_str(), flags | O_TRUNC, 0666);
    }
    static std::atomic<unsigned> counter{0};
    const std::string stem = path.substr(0, nameStart(path)) + ".mirvo-" + std::to_string(getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = stem + std::to_string(counter++) + ".tmp";
        const int fd = open(temporary.c_str(), flags | O_EXCL, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

bool writeFileReplacing(const std::string& path, const uint8_t* data, size_t size, std::string& problem) {
    std::string temporary;
    const int fd = createTemporary(path, temporary);
    if (fd < 0) {
        problem = systemReason(errno);
        return false;
    }
    bool ok = writeAll(fd, data, size) && fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    if (ok) error = errno;
    std::remove(temporary.c_str());
    problem = systemReason(error);
    return false;
}

std::string systemReason(int error) { return std::error_code(error, std::generic_category()).message(); }

bool writeFileReplacing(const std::string& path, const uint8_t* data, size_t size) {
    std::string problem;
    return writeFileReplacing(path, data, size, problem);
}

std::string failedWriteLine(const std::string& path, const std::string& problem) {
    return "Cannot write " + path + ": " + problem;
}
