#pragma once
// A named pipe where a test puts a file the program reads. Opening it for reading
// waits for a writer; so that a reader that waits cannot hang the test run, a watcher
// opens it for writing once the test has taken too long, which lets such a reader on,
// and says so: the test then fails instead of hanging.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class namedPipe {
public:
    explicit namedPipe(const std::string& where) : path(where) {
        made = mkfifo(path.c_str(), 0600) == 0;
        watcher = std::thread([this] { watch(); });
    }
    ~namedPipe() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        wake.notify_all();
        watcher.join();
        unlink(path.c_str());
    }
    namedPipe(const namedPipe&) = delete;
    namedPipe& operator=(const namedPipe&) = delete;

    bool made = false;
    // Whether a reader was still waiting on the pipe after the grace time.
    bool readerWaited() {
        std::lock_guard<std::mutex> lock(mutex);
        return waited;
    }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex);
        if (wake.wait_for(lock, std::chrono::seconds(5), [this] { return done; })) return;
        // Without a reader this open fails; with one it lets the reader go on to an end of file.
        while (!done) {
            const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                waited = true;
                close(fd);
            }
            wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return done; });
        }
    }

    std::string path;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    bool waited = false;
    std::thread watcher;
};
