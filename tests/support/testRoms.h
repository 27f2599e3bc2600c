#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Test ROMs live beside the project, never in it; a missing folder skips the test.
inline std::string testRomPath(const std::string& relative) {
    return std::string(MIRVO_ROMS) + "/" + relative;
}

#define REQUIRE_TEST_ROM(path)                                                   \
    do {                                                                         \
        if (!std::filesystem::exists(path))                                      \
            GTEST_SKIP() << "test ROM not found: " << (path)                     \
                         << " (the shared ROM folder is missing)";               \
    } while (0)
