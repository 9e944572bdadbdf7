// Loading the toy's BMP pictures: a file is read once and decoded by the
// program's own reader (bmp_reader.h), and the library's loader makes the
// picture from the reader's plain form of it, in memory: a file replaced
// after it was read is not seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp_reader.h"

struct BITMAP;
struct RGB;

// A larger file is not read: no BMP the reader takes is larger (32 bits a
// pixel, headers, palette and room for a colour profile).
constexpr uint64_t max_picture_file = 4 * max_picture_pixels + 65536;

// The BMP file in `bytes` as a picture in the current colour depth, or
// nullptr, and `why` says why in words for a person.
BITMAP *load_picture_bytes(const unsigned char *bytes, size_t size, RGB *palette, std::string &why);

// The picture file at `path`, read once and loaded as above; nullptr also if
// it cannot be read.
BITMAP *load_picture(const std::filesystem::path &path, RGB *palette, std::string &why);

// The picture file at `path` read once and decoded, in the reader's plain
// form (plain_bmp); empty, and `why` says why, if it is refused.
std::vector<unsigned char> plain_picture(const std::filesystem::path &path, std::string &why);

// The file at `path` opened with C's stdio in `mode` ("rb", "wb"), or
// nullptr. Files are read and written so, not with the C++ streams, whose
// locale support would be most of the program on the page.
std::FILE *open_file(const std::filesystem::path &path, const char *mode);
