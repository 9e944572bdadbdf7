#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The window's icon as 0xRRGGBB values row by row (on a 24-bit TrueColor
// display), with its size in w and h; empty if it has none.
std::vector<uint32_t> window_icon(const std::string &display, const std::string &window, int &w, int &h);
