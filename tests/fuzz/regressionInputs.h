/*
 * Lists one harness's regression files under MIRVO_FUZZ_REGRESSIONS, sorted by path so every run
 * replays them in the same order.
 */
#pragma once
// The inputs a harness once failed on, kept in tests/fuzz/regressions/<harness>/.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

inline std::vector<std::string> regressionInputs(const std::string& harness) {
    std::vector<std::string> files;
    const std::filesystem::path folder = std::filesystem::path(MIRVO_FUZZ_REGRESSIONS) / harness;
    // With an error code, a missing folder gives an empty iterator instead of throwing, and so an
    // empty list.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}
