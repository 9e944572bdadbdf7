// Broken and odd picture files, shared by the loading tests and the
// whole-program tests: what each one is and whether the toy must run with it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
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
};

// The real pictures come from `data`, to cut them.
inline std::vector<picture_case> all(const std::string &data)
{
    const std::string frame = file(data + "/ramka.bmp");
    return {
        {"frame_missing", "ramka.bmp", missing, "", false},
        {"frame_empty", "ramka.bmp", bytes, "", false},
        {"frame_header_cut", "ramka.bmp", bytes, frame.substr(0, 30), false},
        {"frame_pixels_cut", "ramka.bmp", bytes, frame.substr(0, 2000), false},
        {"frame_not_a_bmp", "ramka.bmp", bytes, "GIF89a, or anything else\n", false},
        {"frame_is_a_folder", "ramka.bmp", directory, "", false},
        {"frame_huge_declared", "ramka.bmp", bytes, bmp(100000, 100000, 24, 0, 64), false},
        {"frame_tall_declared", "ramka.bmp", bytes, bmp(1, 2000000000, 24, 0, 64), false},
        {"frame_top_down", "ramka.bmp", bytes, bmp(480, -480, 24), false},
        {"frame_zero_wide", "ramka.bmp", bytes, bmp(0, 480, 24), false},
        {"frame_depth_7", "ramka.bmp", bytes, bmp(480, 480, 7), false},
        {"frame_offset_past_end", "ramka.bmp", bytes, bmp(40, 30, 24, 0, 64, 100000000), false},
        {"frame_bitfields", "ramka.bmp", bytes, bmp(480, 480, 32, 3), false},
        {"frame_smaller", "ramka.bmp", bytes, bmp(200, 100, 24), true},
        {"frame_larger", "ramka.bmp", bytes, bmp(800, 600, 24), true},
        {"frame_8_bit", "ramka.bmp", bytes, bmp(480, 480, 8), true},
        {"frame_32_bit", "ramka.bmp", bytes, bmp(480, 480, 32), true},
        {"sprite_missing", "0605015.bmp", missing, "", false},
        {"sprite_not_a_bmp", "0605015.bmp", bytes, "this is not a picture, whatever its name says\n", false},
        {"sprite_larger", "0605015.bmp", bytes, bmp(64, 64, 24), true},
        {"sprite_16_bit", "0605015.bmp", bytes, bmp(32, 32, 16), true},
        {"sprite_8_bit", "0605015.bmp", bytes, bmp(32, 32, 8), true},
    };
}

}  // namespace picture_cases
