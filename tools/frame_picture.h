// The colours of the frame picture tools/make_pictures.cpp draws, which the
// page's preview (tools/preview.cpp) is painted in around it.
#pragma once

#include <allegro.h>

struct frame_colour {
    int r, g, b;
};

constexpr frame_colour wall_colour{0, 0, 0};
constexpr frame_colour gilt_colour{200, 160, 70};
constexpr frame_colour band_colour{250, 246, 228};  // the pale band under the speed line

// The band's rows, at the top; the frame starts below them.
constexpr int frame_top = 20;

// The sky's sweep at row y of a picture h rows high. Every open-space
// colour keeps a channel of 8 or more, so it stays non-zero (not a wall) at
// 15 and 16 bits too.
constexpr frame_colour sweep_colour(int y, int h)
{
    const int t = y * 255 / (h - 1);
    return {200 - t / 6, 225 + t / 10, 255 - t / 3};
}

inline int colour_of(frame_colour c) { return makecol(c.r, c.g, c.b); }
