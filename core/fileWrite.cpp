#include "core/fileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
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

// The folder path is in, for opening.
std::string folderOf(const std::string& path) {
    const size_t start = nameStart(path);
    return start == 0 ? "." : path.substr(0, start);
}

size_t nameLimit(const std::string& path) {
    const long limit = pathconf(folderOf(path).c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
}

// A new file for writing beside path, never one that was there: a link put in its place
// is not followed, and no file is written through. A regular file left by a write that
// was cut short is removed first; anything else there makes the write fail. A name near
// the folder's limit gets a short temporary name that no other file has, so adding
// ".tmp" cannot make the write impossible.
int createTemporary(const std::string& path, mode_t mode, std::string& temporary) {
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    if (path.size() - nameStart(path) + 4 <= nameLimit(path)) {
        temporary = path + ".tmp";
        int fd = open(temporary.c_str(), flags, mode);
        struct stat left;
        if (fd < 0 && errno == EEXIST && lstat(temporary.c_str(), &left) == 0 && S_ISREG(left.st_mode) &&
            unlink(temporary.c_str()) == 0)
            fd = open(temporary.c_str(), flags, mode);
        return fd;
    }
    static std::atomic<unsigned> counter{0};
    const std::string stem = path.substr(0, nameStart(path)) + ".mirvo-" + std::to_string(getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = stem + std::to_string(counter++) + ".tmp";
        const int fd = open(temporary.c_str(), flags, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The old file's permissions, which the new one keeps; false when there is no old file.
bool oldMode(const std::string& path, mode_t& mode) {
    struct stat old;
    if (stat(path.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return false;
    mode = old.st_mode & 0777;
    return true;
}

// The rename reaches the disk only with its folder: without this a power cut can leave
// the old file, or none. The new file is in place either way, so a folder that cannot
// be synced (some file systems refuse) leaves it as the rename did.
void syncFolder(const std::string& path) {
    const int fd = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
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
    mode_t mode = 0666;
    const bool replacing = oldMode(path, mode);
    const int fd = createTemporary(path, mode, temporary);
    if (fd < 0) {
        problem = systemReason(errno);
        return false;
    }
    // open applies the umask, which the old file's mode may not have met; a new file
    // gets 0666 less the umask, as any file the program makes.
    if (replacing) fchmod(fd, mode);
    bool ok = writeAll(fd, data, size) && fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) {
        syncFolder(path);
        return true;
    }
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
