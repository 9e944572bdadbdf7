#include "bmp_forms.h"

#include <allegro.h>

#include <algorithm>
#include <functional>

namespace bmp_forms {

namespace {

// Black and the near-black first; every channel one of 0, 8, 16, 239, 247
// and 255, which 5 and 6 bits a channel hold exactly, whether a reader
// widens them with rounding or by repeating their bits.
const colour palette16[16] = {
    {0, 0, 0},       {0, 8, 16},      {255, 255, 255}, {247, 16, 0},   {8, 239, 16},   {16, 8, 247},
    {255, 239, 16},  {239, 247, 255}, {0, 16, 239},    {247, 0, 239},  {16, 247, 239}, {255, 8, 16},
    {16, 8, 0},      {0, 0, 8},       {239, 239, 8},   {247, 255, 239},
};

// Palette indices, y from the top. The black parts give run-length data its
// early end of picture (the top rows), its jumps (a block, and a row) and
// its early ends of rows (the right edge of some).
int index16(int x, int y)
{
    if (y < 3 || y == 17 || (x >= 17 && x < 24 && y >= 8 && y < 15) || (x >= 36 && y >= 5 && y < 12))
        return 0;
    return 1 + ((x / 3) * 5 + y * 2) % 15;  // runs of three, each colour but black
}

void le(std::string &s, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        s += static_cast<char>((v >> (8 * i)) & 0xff);
}

// The n-bit value that widens back to the 8-bit `v` (exactly, for the reference's colours).
uint32_t narrow(unsigned v, int n)
{
    const uint64_t top = (uint64_t{1} << n) - 1;
    return static_cast<uint32_t>((v * top + 127) / 255);
}

int bits_of(uint32_t mask)
{
    int n = 0;
    for (; mask; mask >>= 1)
        n += mask & 1;
    return n;
}

int shift_of(uint32_t mask)
{
    int s = 0;
    while (mask && !((mask >> s) & 1))
        s++;
    return s;
}

// A 16-, 24- or 32-bit pixel; the bits of no colour channel (alpha, or
// unused) get a pattern that the reader must ignore.
uint32_t pixel_value(const form &f, colour c, int x, int y)
{
    uint32_t masks[3] = {f.masks[0], f.masks[1], f.masks[2]};
    if (f.compression == 0 && f.bpp == 16)
        masks[0] = 0x7c00, masks[1] = 0x03e0, masks[2] = 0x001f;
    else if (f.compression == 0)
        masks[0] = 0xff0000, masks[1] = 0xff00, masks[2] = 0xff;
    const unsigned char channels[3] = {c.r, c.g, c.b};
    uint32_t v = 0;
    for (int i = 0; i < 3; i++)
        v |= narrow(channels[i], bits_of(masks[i])) << shift_of(masks[i]);
    const uint32_t spare = ~(masks[0] | masks[1] | masks[2]) & (f.bpp == 32 ? ~0u : (1u << f.bpp) - 1);
    return v | (static_cast<uint32_t>(x * 37 + y * 101) * 0x01010101u & spare);
}

int index_of(const form &f, int x, int y)
{
    return reference_index(x, y, colours_of(f));
}

// A picture of true colour, for the forms without a palette.
struct source {
    int w, h;
    std::function<colour(int x, int y)> at;
};



template <class F>
BITMAP *bitmap_of(int w, int h, F at)
{
    BITMAP *b = create_bitmap(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const colour c = at(x, y);
            putpixel(b, x, y, makecol(c.r, c.g, c.b));
        }
    return b;
}

std::string rows(const form &f, const source &from)
{
    const int w = from.w, h = from.h;
    std::string s;
    for (int r = 0; r < h; r++) {
        const int y = f.top_down ? r : h - 1 - r;
        std::string row;
        if (f.bpp <= 8) {
            std::vector<unsigned char> bytes(static_cast<size_t>((w * f.bpp + 7) / 8), 0);
            for (int x = 0; x < w; x++) {
                const int bit = x * f.bpp;
                bytes[bit / 8] |= static_cast<unsigned char>(index_of(f, x, y) << (8 - f.bpp - bit % 8));
            }
            row.assign(bytes.begin(), bytes.end());
        } else {
            for (int x = 0; x < w; x++)
                le(row, pixel_value(f, from.at(x, y), x, y), f.bpp / 8);
        }
        row.resize((row.size() + 3) / 4 * 4, '\0');
        s += row;
    }
    return s;
}

// Run-length data, bottom row first, using every code: runs, literals,
// jumps across black and up over black rows, ends of row, an early end.
std::string runs(const form &f)
{
    const int w = reference_w, h = reference_h;
    const bool four = f.compression == 2;
    auto at = [&](int x, int r) { return index_of(f, x, h - 1 - r); };
    auto black_from = [&](int x, int r) {
        int n = 0;
        while (x + n < w && at(x + n, r) == 0)
            n++;
        return n;
    };
    auto same_from = [&](int x, int r) {
        int n = 1;
        while (x + n < w && n < 255 && at(x + n, r) == at(x, r))
            n++;
        return n;
    };
    auto black_rows_from = [&](int r) {
        int n = 0;
        while (r + n < h && black_from(0, r + n) == w)
            n++;
        return n;
    };
    auto run_byte = [&](int i) { return static_cast<char>(four ? i << 4 | i : i); };
    std::string s;
    for (int r = 0; r < h;) {
        const int black = black_rows_from(r);
        if (r + black == h) {
            break;  // the rest is black: the end of picture comes early
        }
        if (black > 0) {  // at the start of a row: jump up over the black rows
            s += std::string("\0\x02\0", 3) + static_cast<char>(black);
            r += black;
            continue;
        }
        for (int x = 0; x < w;) {
            const int dark = black_from(x, r);
            if (x + dark == w)
                break;  // the rest of the row is black: end the row early
            if (dark >= 4) {
                s += std::string("\0\x02", 2) + static_cast<char>(dark) + '\0';
                x += dark;
            } else if (const int same = same_from(x, r); same >= 3) {
                s += static_cast<char>(same) + std::string(1, run_byte(at(x, r)));
                x += same;
            } else {
                int n = 0;  // a literal, up to the next run or black stretch
                while (x + n < w && n < 255 && (n == 0 || (same_from(x + n, r) < 3 && black_from(x + n, r) < 4)))
                    n++;
                if (n < 3) {  // too short for a literal: runs of one
                    for (int i = 0; i < n; i++)
                        s += std::string(1, '\x01') + run_byte(at(x + i, r));
                } else {
                    std::string literal;
                    for (int i = 0; i < n; i++) {
                        if (!four)
                            literal += static_cast<char>(at(x + i, r));
                        else if (i % 2 == 0)
                            literal += static_cast<char>(at(x + i, r) << 4);
                        else
                            literal.back() = static_cast<char>(literal.back() | at(x + i, r));
                    }
                    literal.resize((literal.size() + 1) / 2 * 2, '\0');
                    s += std::string(1, '\0') + static_cast<char>(n) + literal;
                }
                x += n;
            }
        }
        if (++r < h)
            s += std::string("\0\0", 2);  // end of row
    }
    return s + std::string("\0\x01", 2);  // end of picture
}

uint32_t info_size(header h)
{
    switch (h) {
    case header::os2_core: return 12;
    case header::os2_16: return 16;
    case header::os2_64: return 64;
    case header::win40: return 40;
    case header::v2: return 52;
    case header::v3: return 56;
    case header::v4: return 108;
    case header::v5: return 124;
    }
    return 0;
}

// The picture in that form: from `from`, or for a palette, the reference's indices.
std::string write_picture(const form &f, const source &from)
{
    const uint32_t info = info_size(f.info);
    const bool masks_after = f.info == header::win40 && (f.compression == 3 || f.compression == 6);
    const uint32_t mask_bytes = masks_after ? (f.compression == 6 ? 16 : 12) : 0;
    const int entry = f.info == header::os2_core ? 3 : 4;
    const uint32_t offset = 14 + info + mask_bytes + static_cast<uint32_t>(f.palette * entry + f.gap);
    const std::string pixels = f.compression == 1 || f.compression == 2 ? runs(f) : rows(f, from);
    const std::string profile = f.profile ? std::string("a colour profile the reader must not read as pixels") : "";

    std::string s = "BM";
    le(s, offset + pixels.size() + profile.size(), 4);
    le(s, 0, 4);
    le(s, offset, 4);
    le(s, info, 4);
    const int32_t height = f.top_down ? -from.h : from.h;
    if (f.info == header::os2_core) {
        le(s, static_cast<uint32_t>(from.w), 2);
        le(s, static_cast<uint32_t>(height), 2);
        le(s, 1, 2);
        le(s, static_cast<uint32_t>(f.bpp), 2);
    } else {
        le(s, static_cast<uint32_t>(from.w), 4);
        le(s, static_cast<uint32_t>(height), 4);
        le(s, 1, 2);
        le(s, static_cast<uint32_t>(f.bpp), 2);
        if (info > 16) {
            le(s, f.compression, 4);
            le(s, pixels.size(), 4);
            le(s, 2835, 4);  // 72 dots an inch
            le(s, 2835, 4);
            le(s, f.declared ? static_cast<uint32_t>(f.palette) : 0, 4);
            le(s, 0, 4);
        }
        if (f.info == header::os2_64)
            s.append(24, '\0');  // units, recording, rendering, colour encoding: OS/2's defaults
        if ((info >= 52 && f.info != header::os2_64) || masks_after) {
            const int count = info >= 56 || f.compression == 6 ? 4 : 3;
            for (int i = 0; i < count; i++)
                le(s, f.masks[i], 4);
        }
        if (info >= 108) {
            le(s, f.profile ? 0x4d424544 : 0x73524742, 4);  // "MBED", or "sRGB"
            s.append(36 + 12, '\0');                         // end points and gamma, unused for sRGB
        }
        if (info >= 124) {
            le(s, 4, 4);  // the intent: pictures
            le(s, f.profile ? offset + pixels.size() - 14 : 0, 4);
            le(s, profile.size(), 4);
            le(s, 0, 4);
        }
    }
    for (int i = 0; i < f.palette; i++) {
        const colour c = i < 16 ? palette16[i] : colour{static_cast<unsigned char>(i), static_cast<unsigned char>(255 - i),
                                                        static_cast<unsigned char>(i / 2)};
        s += static_cast<char>(c.b);
        s += static_cast<char>(c.g);
        s += static_cast<char>(c.r);
        if (entry == 4)
            s += '\0';
    }
    s.append(static_cast<size_t>(f.gap), '\x5a');
    return s + pixels + profile;
}

}  // namespace

colour reference_pixel(int x, int y, int colours)
{
    return palette16[reference_index(x, y, colours)];
}

int reference_index(int x, int y, int colours)
{
    return index16(x, y) & (colours - 1);
}

int colours_of(const form &f)
{
    return f.bpp < 4 ? 1 << f.bpp : 16;
}

std::vector<form> all()
{
    // name, header, bits, compression, masks, palette entries, declared, top-down, gap, profile
    return {
        {"os2_1x_1_bit", header::os2_core, 1, 0, {}, 2},
        {"os2_1x_4_bit", header::os2_core, 4, 0, {}, 16},
        {"os2_1x_8_bit", header::os2_core, 8, 0, {}, 256},
        {"os2_1x_8_bit_short_palette", header::os2_core, 8, 0, {}, 16},  // the pixels' offset tells
        {"os2_1x_24_bit", header::os2_core, 24, 0, {}},
        {"os2_2x_16_byte_header", header::os2_16, 8, 0, {}, 256},
        {"os2_2x_64_byte_header", header::os2_64, 4, 0, {}, 16},
        {"os2_2x_run_length_8", header::os2_64, 8, 1, {}, 256},
        {"win_1_bit", header::win40, 1, 0, {}, 2},
        {"win_2_bit", header::win40, 2, 0, {}, 4},
        {"win_4_bit", header::win40, 4, 0, {}, 16},
        {"win_8_bit", header::win40, 8, 0, {}, 256},
        {"win_8_bit_16_colours", header::win40, 8, 0, {}, 16, true},
        {"win_8_bit_top_down", header::win40, 8, 0, {}, 256, false, true},
        {"win_run_length_8", header::win40, 8, 1, {}, 256},
        {"win_run_length_4", header::win40, 4, 2, {}, 16},
        {"win_4_bit_gap", header::win40, 4, 0, {}, 16, false, false, 6},
        {"win_16_bit_555", header::win40, 16, 0, {}},
        {"win_16_bit_565", header::win40, 16, 3, {0xf800, 0x07e0, 0x001f}},
        {"win_16_bit_565_with_palette", header::win40, 16, 3, {0xf800, 0x07e0, 0x001f}, 16, true},
        {"win_16_bit_bgr_555", header::win40, 16, 3, {0x001f, 0x03e0, 0x7c00}},
        {"win_16_bit_1555_alpha", header::win40, 16, 6, {0x7c00, 0x03e0, 0x001f, 0x8000}},
        {"win_24_bit", header::win40, 24, 0, {}},  // Windows Paint's
        {"win_24_bit_top_down", header::win40, 24, 0, {}, 0, false, true},
        {"win_24_bit_gap", header::win40, 24, 0, {}, 0, false, false, 10},
        {"win_24_bit_masks", header::win40, 24, 3, {0xff0000, 0xff00, 0xff}},
        {"win_32_bit", header::win40, 32, 0, {}},
        {"win_32_bit_rgba_masks", header::win40, 32, 3, {0xff000000, 0xff0000, 0xff00}},
        {"win_32_bit_10_bit_masks", header::win40, 32, 3, {0x3ff00000, 0x000ffc00, 0x000003ff}},
        {"win_32_bit_alpha_masks", header::win40, 32, 6, {0xff0000, 0xff00, 0xff, 0xff000000}},
        {"v2_16_bit_565", header::v2, 16, 3, {0xf800, 0x07e0, 0x001f}},
        {"v3_32_bit_alpha", header::v3, 32, 3, {0xff0000, 0xff00, 0xff, 0xff000000}},
        {"v4_8_bit_top_down", header::v4, 8, 0, {}, 256, false, true},
        {"v4_run_length_4", header::v4, 4, 2, {}, 16},
        {"v5_1_bit", header::v5, 1, 0, {}, 2},
        {"v5_24_bit_gimp", header::v5, 24, 3, {0xff0000, 0xff00, 0xff}},  // GIMP's export with colour space
        {"v5_32_bit_profile", header::v5, 32, 3, {0xff0000, 0xff00, 0xff, 0xff000000}, 0, false, false, 0, true},
    };
}


std::string write(const form &f)
{
    return write_picture(f, {reference_w, reference_h, [](int x, int y) { return reference_pixel(x, y); }});
}

std::string plain_reference(int colours)
{
    return write_picture({"plain", header::win40, 24, 0, {}},
                         {reference_w, reference_h, [=](int x, int y) { return reference_pixel(x, y, colours); }});
}

colour grey_pixel(int x, int y)
{
    const auto grey = static_cast<unsigned char>(y * greys_w + x);
    return {grey, grey, grey};
}

std::string plain_greys()
{
    return write_picture({"greys", header::win40, 24, 0, {}}, {greys_w, greys_h, grey_pixel});
}

BITMAP *reference_bitmap(int colours)
{
    return bitmap_of(reference_w, reference_h, [&](int x, int y) { return reference_pixel(x, y, colours); });
}

BITMAP *greys_bitmap()
{
    return bitmap_of(greys_w, greys_h, grey_pixel);
}

}  // namespace bmp_forms
