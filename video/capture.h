#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Name of a screenshot or a recorded screen: the local time "%Y%m%d%H%M%S", then the
// frame number as "X%013d".
std::string formatScreenName(const std::string& timeText, uint32_t frame);
// The name for now and the PPU's current frame.
std::string currentScreenName();

// Nearest-neighbour resampling: the source index of each of outputCount positions.
std::vector<int32_t> nearestSourceIndexes(int32_t outputCount, int32_t sourceCount);
