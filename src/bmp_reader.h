// The program's own reader of BMP files, in front of the library's loader.
// Paint programs and image tools write many forms of BMP (OS/2 and version
// 4 and 5 headers, top-down rows, colour masks, alpha), and the library's
// loader reads only a few of them: others it refuses, misreads, or, on some
// declared sizes, crashes, hangs or writes out of bounds on. It also keeps an
// 8-bit picture's palette at 6 bits a channel, so that the darkest greys
// would become black, that is walls. So the reader decodes the file itself,
// each pixel to its exact 8-bit red, green and blue, and hands the library
// the one form its loader reads exactly. It reads nothing outside the bytes
// it is given, allocates nothing past the limits below, and always ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Pictures beyond these are refused: the toy's pictures are 480 x 480 and 32 x 32.
constexpr int64_t max_picture_side = 16384;
constexpr int64_t max_picture_square = 4096;  // as many pixels in all as a square of this side
constexpr int64_t max_picture_pixels = max_picture_square * max_picture_square;

// The BMP file in `bytes` as a 24-bit BMP with a 40-byte header and its rows
// bottom-up, each pixel the colour the file gives it: a channel of n bits is
// widened with rounding, so that its largest value is 255 and 0 stays 0;
// alpha, colour spaces and colour profiles are ignored. Pixels that a
// run-length picture skips are its palette's first colour. Taken: headers
// of 12 (OS/2 1.x), 16 to 64 (OS/2 2.x), 40, 52, 56, 108 and 124 bytes; 1,
// 2, 4 and 8 bits a pixel with a palette, 16, 24 and 32 bits with the usual
// or any given colour masks; run-length data of 8 and 4 bits. If the file is
// refused the result is empty, and `why` says why, in words for a person,
// to follow "cannot use the picture ...: " ("the file is cut short").
std::vector<unsigned char> plain_bmp(const unsigned char *bytes, size_t size, std::string &why);
