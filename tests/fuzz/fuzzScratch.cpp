/*
 * Gives the targets one scratch folder under the system temp directory, named by process id. It is
 * made on first use and removed with its contents when statics are destroyed at exit.
 */
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/fuzz/fuzzTargets.h"

namespace {

struct scratchFolder {
    std::string path;
    scratchFolder() {
        path = (std::filesystem::temp_directory_path() / ("mirvo-fuzz-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(path);
    }
    ~scratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

std::string fuzzScratchFile(const std::string& name) {
    static scratchFolder folder;
    return folder.path + "/" + name;
}
