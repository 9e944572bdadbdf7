// Which aims keep the ball inside the frame picture: the ball is aimed from
// its starting point at each point of a grid over the window, released, and
// flown by the rules until it leaves the picture or the steps run out.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct BITMAP;

// An aim whose ball left the picture: the flight step that took it out, and
// where it went and how fast (a NaN speed comes from a degenerate turn).
struct aim_escape {
    int aim_x, aim_y;
    long step;
    float ball_x, ball_y, speed_x, speed_y;
};

struct aim_scan_result {
    int aims = 0;                     // grid points scanned
    std::vector<aim_escape> escapes;  // by aim, row after row
};

// The pointer on every `grid`-th pixel of the window, each row and column
// from 0, flown for up to `steps` flight steps on `threads` threads (0: one
// a core). The picture is only read, so the threads share it.
aim_scan_result scan_aims(BITMAP *frame_image, int grid, long steps, unsigned threads = 0);

// The frame picture at `path`, loaded as start-up loads it with the library
// working at `depth` bits (which decides what reads as a wall), or nullptr
// and `why` says why.
BITMAP *load_frame_at_depth(const std::filesystem::path &path, int depth, std::string &why);
