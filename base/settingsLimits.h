#pragma once
#include <cstdint>

// The ranges the settings file takes; the main window's fields accept the same.
constexpr int32_t maxScancode = 511;
constexpr int32_t minCustomSize = 1;
constexpr int32_t maxCustomSize = 4096;
constexpr int32_t minCaptureRate = 1;
constexpr int32_t maxCaptureRate = 999;
