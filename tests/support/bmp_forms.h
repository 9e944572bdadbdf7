// One reference picture written in every form of BMP the toy takes, as the
// tools people draw with write them, for the tests to decode pixel for
// pixel on each platform. The reference holds black (a wall) beside a
// near-black that must stay open space, and colours whose channels differ,
// each exactly representable at 5 and 6 bits a channel, so that every form
// holds it without loss.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct BITMAP;

namespace bmp_forms {

struct colour {
    unsigned char r, g, b;
};

constexpr int reference_w = 41;  // odd, so that rows of every depth are padded
constexpr int reference_h = 23;

// The reference's colour at (x, y), y from the top, and its index in the
// forms' palettes, as a form with a palette of `colours` entries holds it
// (fewer than 16: only the lowest bits of each index). Index 0 is black.
colour reference_pixel(int x, int y, int colours = 16);
int reference_index(int x, int y, int colours = 16);

enum class header { os2_core, os2_16, os2_64, win40, v2, v3, v4, v5 };

struct form {
    const char *name;
    header info;
    int bpp;
    uint32_t compression;     // 0 plain, 1 and 2 run-length, 3 colour masks, 6 masks with alpha
    uint32_t masks[4];        // red, green, blue, alpha, for compressions 3 and 6
    int palette = 0;          // entries written, at most 2^bpp; 0 for none
    bool declared = false;    // the entry count is in the header (for fewer than 2^bpp, or beside masks)
    bool top_down = false;
    int gap = 0;              // bytes between the palette and the pixels
    bool profile = false;     // a colour profile embedded after the pixels (version 5 headers)
};

inline void PrintTo(const form &f, std::ostream *out)
{
    *out << f.name;
}

// The colours the reference shows in this form.
int colours_of(const form &f);

// Every form: each header size, depth and compression; top-down rows; a
// palette shorter than the depth allows, masks in the usual and unusual
// orders, alpha, a colour profile, a gap before the pixels; GIMP's and
// Windows Paint's defaults among them.
std::vector<form> all();

// The reference picture in that form: the file's bytes.
std::string write(const form &f);

// The reference as a 24-bit BMP with a 40-byte header, bottom-up, in the
// colours of a form of `colours` palette colours.
std::string plain_reference(int colours = 16);

// Every grey from 0 to 255, row by row, y from the top: for the palettes of
// greys that image tools write, whose darkest greys must not become walls.
constexpr int greys_w = 16, greys_h = 16;
colour grey_pixel(int x, int y);
std::string plain_greys();

// The reference as a form of `colours` palette colours holds it, and every
// grey, as bitmaps at the library's current colour depth.
BITMAP *reference_bitmap(int colours = 16);
BITMAP *greys_bitmap();

}  // namespace bmp_forms
