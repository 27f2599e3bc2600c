#pragma once
// A full disk for one test: no file of this process may grow past a limit, and a write
// that would fails with EFBIG ("File too large") instead of ending the process.

#include <sys/resource.h>

#include <csignal>

class fileSizeLimit {
public:
    explicit fileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &was);
        signalWas = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = was;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~fileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &was);
        std::signal(SIGXFSZ, signalWas);
    }
    fileSizeLimit(const fileSizeLimit&) = delete;
    fileSizeLimit& operator=(const fileSizeLimit&) = delete;

private:
    rlimit was;
    void (*signalWas)(int);
};
