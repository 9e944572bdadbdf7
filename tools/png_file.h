// PNG files for the tools: 8 bits a channel, the rows unfiltered and deflated
// by zlib at its best, so that a picture gives the same bytes on every run
// with the same zlib (the packages are the same byte for byte).
#pragma once

#include <string>

struct BITMAP;
struct RGB;

// `b`, of 8 bits a pixel, in the first `colours` colours of `pal` (the
// library's 6-bit channels). Each pixel of `b` is a square of `scale` x
// `scale` pixels, so that every size shows the same picture: a large one is
// its repeats, a few kilobytes.
bool write_palette_png(const std::string &path, BITMAP *b, const RGB *pal, int colours, int scale = 1);

// `b`, of 24 or 32 bits a pixel, in red, green and blue.
bool write_rgb_png(const std::string &path, BITMAP *b);
