// Broken and odd picture files, shared by the loading tests and the
// whole-program tests: what each one is, whether the toy must run with it,
// and if not, the reason it gives.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace picture_cases {

inline void le(std::string &s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        s += static_cast<char>((v >> (8 * i)) & 0xff);
}

// A BMP with a 40-byte info header whose pixels are all a light grey (never
// a wall). `data` overrides the pixel bytes' length, to cut them short.
inline std::string bmp(int32_t w, int32_t h, int bpp, uint32_t compression = 0, int64_t data = -1,
                       uint32_t extra_offset = 0)
{
    const uint32_t colours = bpp <= 8 ? 1u << bpp : 0;
    const uint64_t stride = (static_cast<uint64_t>(std::abs(w)) * bpp + 31) / 32 * 4;
    const uint64_t full = stride * static_cast<uint64_t>(std::abs(static_cast<int64_t>(h)));
    const uint64_t length = data >= 0 ? static_cast<uint64_t>(data) : full;
    const uint32_t offset = 14 + 40 + 4 * colours + extra_offset;
    std::string s = "BM";
    le(s, static_cast<uint32_t>(offset + length), 4);
    le(s, 0, 4);
    le(s, offset, 4);
    for (uint32_t v : {40u, static_cast<uint32_t>(w), static_cast<uint32_t>(h)})
        le(s, v, 4);
    le(s, 1, 2);
    le(s, static_cast<uint32_t>(bpp), 2);
    for (uint32_t v : {compression, static_cast<uint32_t>(length), 2835u, 2835u, colours, 0u})
        le(s, v, 4);
    for (uint32_t i = 0; i < colours; i++)
        le(s, 0xc8c8c8, 4);  // every palette entry light grey
    s.resize(14 + 40 + 4 * colours + extra_offset, '\0');
    const char fill = bpp == 16 ? '\x18' : '\xc8';  // 16 bits: 0x1818, a grey
    s.append(length, fill);
    return s;
}

// `s` with the `bytes`-byte field at `at` set to `v`.
inline std::string patched(std::string s, size_t at, uint32_t v, int bytes)
{
    std::string field;
    le(field, v, bytes);
    return s.replace(at, field.size(), field);
}

// A 4 x 3 picture of 8 bits a pixel, 2 palette entries, and the given
// run-length data (compression 1) or pixel bytes (0).
inline std::string small_8_bit(const std::string &data, uint32_t compression = 1, int32_t h = 3)
{
    std::string s = bmp(4, h, 8, compression, 0);
    s = patched(s, 46, 2, 4);                  // 2 colours
    s = patched(s, 10, 14 + 40 + 2 * 4, 4);    // the pixels right after them
    s.resize(14 + 40 + 2 * 4);
    return patched(s, 2, static_cast<uint32_t>(s.size() + data.size()), 4) + data;
}

inline std::string file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

enum kind { bytes, missing, directory };

struct picture_case {
    const char *name;
    const char *file;  // which of the two pictures is replaced
    kind what;
    std::string content;
    bool runs;         // loads and the toy runs; otherwise refused at start-up
    std::string why;   // why it is refused, as the program says it ("" for a missing file: it is looked for)
};

inline void PrintTo(const picture_case &c, std::ostream *out)
{
    *out << c.name;
}

const std::string too_large = " pixels it is too large: the toy takes at most 4096 x 4096 pixels, and sides of up to 16384";

// The real pictures come from `data`, to cut them.
inline std::vector<picture_case> all(const std::string &data)
{
    const std::string frame = file(data + "/ramka.bmp");
    const std::string a_row("\x04\x01\x00\x00", 4);  // a row of colour 1, then the end of the row
    const std::string end("\x00\x01", 2);            // the end of the picture
    return {
        {"frame_missing", "ramka.bmp", missing, "", false, ""},
        {"frame_empty", "ramka.bmp", bytes, "", false, "the file is empty"},
        {"frame_header_cut", "ramka.bmp", bytes, frame.substr(0, 30), false, "the file is cut short"},
        {"frame_pixels_cut", "ramka.bmp", bytes, frame.substr(0, 2000), false, "the file is cut short"},
        {"frame_not_a_bmp", "ramka.bmp", bytes, "GIF89a, or anything else\n", false, "it is a GIF picture, not a BMP"},
        {"frame_png_named_bmp", "ramka.bmp", bytes, std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16), false,
         "it is a PNG picture, not a BMP"},
        {"frame_is_a_folder", "ramka.bmp", directory, "", false, "it is a folder, not a picture file"},
        {"frame_huge_declared", "ramka.bmp", bytes, bmp(100000, 100000, 24, 0, 64), false, "at 100000 x 100000" + too_large},
        {"frame_tall_declared", "ramka.bmp", bytes, bmp(1, 2000000000, 24, 0, 64), false, "at 1 x 2000000000" + too_large},
        {"frame_zero_wide", "ramka.bmp", bytes, bmp(0, 480, 24), false, "it has no pixels: it is 0 x 480"},
        {"frame_depth_7", "ramka.bmp", bytes, bmp(480, 480, 7, 0, 64), false, "it has 7 bits a pixel, which no BMP has"},
        {"frame_header_size_100", "ramka.bmp", bytes, patched(bmp(480, 480, 24, 0, 64), 14, 100, 4), false,
         "its header is 100 bytes long, which no BMP header is"},
        {"frame_jpeg_inside", "ramka.bmp", bytes, bmp(480, 480, 24, 4, 64), false,
         "its pixels are JPEG data, which the toy does not read"},
        {"frame_png_inside", "ramka.bmp", bytes, bmp(480, 480, 24, 5, 64), false,
         "its pixels are PNG data, which the toy does not read"},
        {"frame_unknown_compression", "ramka.bmp", bytes, bmp(480, 480, 24, 9, 64), false,
         "its compression, number 9, is not one a BMP has"},
        {"frame_run_length_24_bit", "ramka.bmp", bytes, bmp(480, 480, 24, 1, 64), false,
         "its 8-bit run-length compression does not go with 24 bits a pixel"},
        {"frame_masks_not_runs_of_bits", "ramka.bmp", bytes, bmp(480, 480, 32, 3, 64), false,
         "its colour masks are not ones a BMP can have"},  // the pixels' grey read as masks
        {"frame_offset_in_header", "ramka.bmp", bytes, patched(bmp(40, 30, 24), 10, 20, 4), false,
         "its pixels would begin inside its header"},
        {"frame_offset_past_end", "ramka.bmp", bytes, patched(bmp(40, 30, 24, 0, 64), 10, 100000000, 4), false,
         "its pixels would begin past the end of the file"},
        {"frame_palette_past_end", "ramka.bmp", bytes, patched(small_8_bit(std::string(12, '\x01'), 0), 46, 256, 4), false,
         "its palette runs past the end of the file"},
        {"frame_colour_past_palette", "ramka.bmp", bytes, small_8_bit(std::string(12, '\x05'), 0), false,
         "a pixel is colour 5 of a palette of only 2"},
        {"frame_run_past_a_row", "ramka.bmp", bytes, small_8_bit(std::string("\x05\x01\x00\x01", 4)), false,
         "its run-length data runs past the end of a row"},
        {"frame_runs_past_the_top", "ramka.bmp", bytes, small_8_bit(a_row + a_row + a_row + a_row + end), false,
         "its run-length data runs past the end of the picture"},
        {"frame_runs_without_an_end", "ramka.bmp", bytes, small_8_bit(a_row + a_row), false, "the file is cut short"},
        {"frame_runs_top_down", "ramka.bmp", bytes, small_8_bit(end, 1, -3), false,
         "it is run-length compressed and stored top-down, which no BMP can be"},
        {"frame_top_down", "ramka.bmp", bytes, bmp(480, -480, 24), true, ""},
        {"frame_smaller", "ramka.bmp", bytes, bmp(200, 100, 24), true, ""},
        {"frame_larger", "ramka.bmp", bytes, bmp(800, 600, 24), true, ""},
        {"frame_8_bit", "ramka.bmp", bytes, bmp(480, 480, 8), true, ""},
        {"frame_32_bit", "ramka.bmp", bytes, bmp(480, 480, 32), true, ""},
        {"sprite_missing", "0605015.bmp", missing, "", false, ""},
        {"sprite_not_a_bmp", "0605015.bmp", bytes, "this is not a picture, whatever its name says\n", false,
         "it is not a BMP file"},
        {"sprite_larger", "0605015.bmp", bytes, bmp(64, 64, 24), true, ""},
        {"sprite_16_bit", "0605015.bmp", bytes, bmp(32, 32, 16), true, ""},
        {"sprite_8_bit", "0605015.bmp", bytes, bmp(32, 32, 8), true, ""},
    };
}

}  // namespace picture_cases
