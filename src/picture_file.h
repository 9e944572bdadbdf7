// Loading the toy's BMP pictures safely. The library's BMP loader trusts the
// file: on some declared sizes it crashes, hangs or allocates without bound,
// and a run-length stream that steps outside the picture makes it write out
// of bounds. So a file is read once and checked whole, and the loader reads
// those same bytes from memory: a file replaced after the check is not seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

struct BITMAP;
struct RGB;

// Dimensions beyond these are refused: the toy's pictures are 480 x 480 and 32 x 32.
constexpr int64_t max_picture_side = 16384;
constexpr int64_t max_picture_pixels = int64_t{4096} * 4096;
// No BMP within those limits is larger (32 bits a pixel, headers and palette).
constexpr uint64_t max_picture_file = 4 * max_picture_pixels + 65536;

// True if the bytes are a BMP the loader can be given safely: a known
// header, dimensions from 1 to the limits above (bottom-up rows), a known
// depth and compression, and the pixels inside the file: all of them when
// uncompressed, a run-length stream that stays inside the picture and ends.
bool bmp_file_ok(const unsigned char *bytes, size_t size);

// The BMP file in `bytes` as a picture in the current colour depth, or
// nullptr if the check above or the library's loader refuses it.
BITMAP *load_picture_bytes(const unsigned char *bytes, size_t size, RGB *palette);

// The picture file at `path`, read once and loaded as above; nullptr also if
// it is missing or unreadable.
BITMAP *load_picture(const std::filesystem::path &path, RGB *palette);
