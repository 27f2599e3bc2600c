#include "core/saveFailures.h"

#include <utility>

#include "core/coreLinks.h"
#include "core/fileWrite.h"

namespace {

std::vector<saveFailure> kept;

}  // namespace

void reportSaveFailure(saveFailure::kind what, const std::string& path, const std::string& problem) {
    if (gLinks.writeLog) gLinks.writeLog(failedWriteLine(path, problem));
    // A file that fails again (a held save key) is told of once, with its last reason.
    for (saveFailure& failure : kept) {
        if (failure.path == path) {
            failure.problem = problem;
            return;
        }
    }
    kept.push_back({what, path, problem});
}

std::vector<saveFailure> takeSaveFailures() { return std::exchange(kept, {}); }
