#include "bmp_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr size_t file_header = 14;
constexpr size_t plain_info = 40;
constexpr size_t plain_header = file_header + plain_info;
constexpr size_t core_info = 12;  // OS/2 1.x: 16-bit sides, 3-byte palette entries

// Compressions as the info header numbers them (OS/2 2.x gives 3 and 4 other meanings).
constexpr uint32_t bi_rgb = 0, bi_rle8 = 1, bi_rle4 = 2, bi_bitfields = 3, bi_alphabitfields = 6;

const std::string cut_short = "the file is cut short";

uint32_t le(const unsigned char *p, size_t bytes)
{
    uint32_t v = 0;
    for (size_t i = bytes; i-- > 0;)
        v = (v << 8) | p[i];
    return v;
}

void put_le(unsigned char *p, uint64_t v, size_t bytes)
{
    for (size_t i = 0; i < bytes; i++)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

struct rgb {
    unsigned char r = 0, g = 0, b = 0;
};

// A channel of a 16-, 24- or 32-bit pixel: its bits, widened to 8 with rounding.
class channel {
public:
    explicit channel(uint32_t mask) : mask_(mask)
    {
        if (mask == 0)
            return;  // no such channel: it reads 0
        while (((mask >> shift_) & 1) == 0)
            shift_++;
        top_ = mask >> shift_;
    }
    // A run of bits within the pixel's `bpp` bits, as a mask must be.
    bool fits(uint32_t bpp) const { return (top_ & (top_ + 1)) == 0 && (bpp == 32 || (mask_ >> bpp) == 0); }
    unsigned char of(uint32_t pixel) const
    {
        const uint64_t v = (pixel & mask_) >> shift_;
        if (top_ == 255 || top_ == 0)
            return static_cast<unsigned char>(v);
        return static_cast<unsigned char>((v * 255 + top_ / 2) / top_);
    }

private:
    uint32_t mask_;
    unsigned shift_ = 0;
    uint64_t top_ = 0;  // the channel's largest value
};

// What the headers say of the picture and where its parts are.
struct layout {
    int64_t w = 0, h = 0;
    bool top_down = false;
    uint32_t bpp = 0;
    uint32_t compression = bi_rgb;
    uint32_t masks[3] = {0, 0, 0};  // red, green, blue
    size_t palette_at = 0, palette_entry = 4;
    uint64_t colours = 0;           // palette entries to read
    size_t pixels_at = 0;
    uint64_t stride = 0;            // of a row, uncompressed
    uint64_t row_bytes() const { return (static_cast<uint64_t>(w) * bpp + 7) / 8; }
};

std::string what_else(const unsigned char *bytes, size_t size)
{
    auto starts = [&](const char *magic, size_t n, size_t at = 0) {
        return size >= at + n && std::memcmp(bytes + at, magic, n) == 0;
    };
    if (starts("\x89PNG", 4))
        return "it is a PNG picture, not a BMP";
    if (starts("\xff\xd8\xff", 3))
        return "it is a JPEG picture, not a BMP";
    if (starts("GIF8", 4))
        return "it is a GIF picture, not a BMP";
    if (starts("RIFF", 4) && starts("WEBP", 4, 8))
        return "it is a WebP picture, not a BMP";
    return "it is not a BMP file";
}

// The reason a compression is not taken, naming what it is.
std::string compression_refused(uint32_t compression, bool os2)
{
    const char *what = nullptr;
    if (os2 && compression == 3)
        what = "compressed with OS/2's Huffman coding";
    else if (os2 && compression == 4)
        what = "compressed with OS/2's 24-bit run-length coding";
    else if (compression == 4)
        what = "JPEG data";
    else if (compression == 5)
        what = "PNG data";
    else if (compression == 11)
        what = "CMYK colours";
    else if (compression == 12 || compression == 13)
        what = "CMYK colours with run-length compression";
    if (what)
        return std::string("its pixels are ") + what + ", which the toy does not read";
    return "its compression, number " + std::to_string(compression) + ", is not one a BMP has";
}

// The headers, checked against the file's size; "" or why the file is refused.
std::string read_layout(const unsigned char *bytes, size_t size, layout &f)
{
    if (size == 0)
        return "the file is empty";
    if (size < 2 || bytes[0] != 'B' || bytes[1] != 'M')
        return what_else(bytes, size);
    if (size < file_header + 4)
        return cut_short;
    const unsigned char *info = bytes + file_header;
    const uint32_t info_size = le(info, 4);
    const bool core = info_size == core_info;
    const bool windows = info_size == 40 || info_size == 52 || info_size == 56 || info_size == 108 || info_size == 124;
    const bool os2 = !core && !windows && info_size >= 16 && info_size <= 64;  // OS/2 2.x: any length from 16
    if (!core && !windows && !os2)
        return "its header is " + std::to_string(info_size) + " bytes long, which no BMP header is";
    if (size < file_header + info_size)
        return cut_short;
    // An OS/2 2.x header stops after any of its fields; those left out are 0.
    auto field = [&](size_t at) { return at + 4 <= info_size ? le(info + at, 4) : 0; };
    if (core) {
        f.w = le(info + 4, 2);
        f.h = le(info + 6, 2);
        f.bpp = le(info + 10, 2);
        f.palette_entry = 3;
    } else {
        f.w = static_cast<int32_t>(le(info + 4, 4));
        f.h = static_cast<int32_t>(le(info + 8, 4));
        f.bpp = le(info + 14, 2);
        f.compression = field(16);
    }
    const uint32_t c = f.compression, bpp = f.bpp;
    const bool masked = !os2 && (c == bi_bitfields || c == bi_alphabitfields);
    if (c != bi_rgb && c != bi_rle8 && c != bi_rle4 && !masked)
        return compression_refused(c, os2);
    if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return "it has " + std::to_string(bpp) + " bits a pixel, which no BMP has";
    const char *compressed = c == bi_rle8 ? "8-bit run-length compression does" :
                             c == bi_rle4 ? "4-bit run-length compression does" : "colour masks do";
    if ((c == bi_rle8 && bpp != 8) || (c == bi_rle4 && bpp != 4) || (masked && bpp < 16))
        return std::string("its ") + compressed + " not go with " + std::to_string(bpp) + " bits a pixel";

    if (f.w < 1 || f.h == 0)
        return "it has no pixels: it is " + std::to_string(f.w) + " x " + std::to_string(f.h);
    f.top_down = f.h < 0;
    f.h = f.top_down ? -f.h : f.h;
    if (f.w > max_picture_side || f.h > max_picture_side || f.w * f.h > max_picture_pixels)
        return "at " + std::to_string(f.w) + " x " + std::to_string(f.h) +
               " pixels it is too large: the toy takes at most " + std::to_string(max_picture_square) + " x " +
               std::to_string(max_picture_square) + " pixels, and sides of up to " + std::to_string(max_picture_side);
    if (f.top_down && (c == bi_rle8 || c == bi_rle4))
        return "it is run-length compressed and stored top-down, which no BMP can be";

    size_t headers_end = file_header + info_size;
    if (masked) {
        const unsigned char *masks = info + plain_info;
        if (info_size == plain_info)  // the masks follow a 40-byte header
            headers_end += c == bi_alphabitfields ? 16 : 12;
        if (size < headers_end)
            return cut_short;
        for (size_t i = 0; i < 3; i++)
            f.masks[i] = le(masks + 4 * i, 4);
    } else if (bpp == 16) {
        f.masks[0] = 0x7c00, f.masks[1] = 0x03e0, f.masks[2] = 0x001f;  // 5-5-5
    } else if (bpp > 16) {
        f.masks[0] = 0xff0000, f.masks[1] = 0xff00, f.masks[2] = 0xff;
    }
    for (uint32_t mask : f.masks)
        if (bpp > 8 && !channel(mask).fits(bpp))
            return "its colour masks are not ones a BMP can have";

    f.pixels_at = le(bytes + 10, 4);
    f.stride = (f.row_bytes() + 3) / 4 * 4;
    if (f.pixels_at < headers_end)
        return "its pixels would begin inside its header";
    if (f.pixels_at >= size)
        return "its pixels would begin past the end of the file";
    f.palette_at = headers_end;
    if (bpp <= 8) {  // a palette follows the headers; a larger picture's is only a hint, and ignored
        const uint64_t declared = core ? 0 : field(32);
        if (declared && headers_end + std::min<uint64_t>(declared, 1u << bpp) * f.palette_entry > size)
            return "its palette runs past the end of the file";
        // Files may hold fewer entries than the depth allows, and say so
        // only by where the pixels begin.
        f.colours = std::min<uint64_t>({declared ? declared : 1u << bpp, 1u << bpp,
                                        (f.pixels_at - headers_end) / f.palette_entry});
        if (f.colours == 0)
            return "its palette is empty";
    }
    if (c != bi_rle8 && c != bi_rle4 && f.pixels_at + f.stride * static_cast<uint64_t>(f.h - 1) + f.row_bytes() > size)
        return cut_short;  // the last row's padding may be left out
    return "";
}

// The picture being written, in the one form the library's loader reads exactly.
class plain_picture {
public:
    plain_picture(int64_t w, int64_t h)
        : w_(static_cast<size_t>(w)), h_(static_cast<size_t>(h)), stride_((3 * w_ + 3) / 4 * 4),
          file_(plain_header + stride_ * h_)
    {
        unsigned char *p = file_.data();
        p[0] = 'B';
        p[1] = 'M';
        put_le(p + 2, file_.size(), 4);
        put_le(p + 10, plain_header, 4);
        unsigned char *info = p + file_header;
        put_le(info, plain_info, 4);
        put_le(info + 4, w_, 4);
        put_le(info + 8, h_, 4);  // bottom-up
        put_le(info + 12, 1, 2);
        put_le(info + 14, 24, 2);
        put_le(info + 20, stride_ * h_, 4);
    }
    // Row 0 is the bottom one: blue, green and red bytes.
    unsigned char *row(size_t r) { return file_.data() + plain_header + r * stride_; }
    void set(size_t x, size_t r, rgb c)
    {
        unsigned char *p = row(r) + 3 * x;
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
    }
    void fill(rgb c)
    {
        for (size_t row = 0; row < h_; row++)
            for (size_t x = 0; x < w_; x++)
                set(x, row, c);
    }
    std::vector<unsigned char> take() { return std::move(file_); }

private:
    size_t w_, h_, stride_;
    std::vector<unsigned char> file_;
};

class palette {
public:
    palette(const unsigned char *bytes, const layout &f) : size_(static_cast<unsigned>(f.colours))
    {
        for (unsigned i = 0; i < size_; i++) {
            const unsigned char *e = bytes + f.palette_at + i * f.palette_entry;  // blue, green, red
            colours_[i] = rgb{e[2], e[1], e[0]};
        }
    }
    // The colour of `index`, or false with `why` if the palette has no such entry.
    bool colour(unsigned index, rgb &c, std::string &why) const
    {
        if (index < size_) {
            c = colours_[index];
            return true;
        }
        why = "a pixel is colour " + std::to_string(index) + " of a palette of only " + std::to_string(size_);
        return false;
    }

private:
    unsigned size_;
    std::array<rgb, 256> colours_{};
};

std::string read_rows(const unsigned char *bytes, const layout &f, plain_picture &out)
{
    const palette colours(bytes, f);
    const channel red(f.masks[0]), green(f.masks[1]), blue(f.masks[2]);
    const uint32_t index_mask = (1u << std::min(f.bpp, 8u)) - 1;
    std::string why;
    // The plain form's own rows, as most files have them (the toy's own do).
    const bool plain_rows = f.bpp == 24 && f.masks[0] == 0xff0000 && f.masks[1] == 0xff00 && f.masks[2] == 0xff;
    for (int64_t r = 0; r < f.h; r++) {
        const unsigned char *row = bytes + f.pixels_at + static_cast<uint64_t>(r) * f.stride;
        const size_t to = static_cast<size_t>(f.top_down ? f.h - 1 - r : r);
        if (plain_rows) {
            std::memcpy(out.row(to), row, static_cast<size_t>(3 * f.w));
            continue;
        }
        for (int64_t x = 0; x < f.w; x++) {
            const uint64_t bit = static_cast<uint64_t>(x) * f.bpp;
            rgb c;
            if (f.bpp <= 8) {
                const unsigned index = (row[bit / 8] >> (8 - f.bpp - bit % 8)) & index_mask;
                if (!colours.colour(index, c, why))
                    return why;
            } else {
                const uint32_t pixel = le(row + bit / 8, f.bpp / 8);
                c = rgb{red.of(pixel), green.of(pixel), blue.of(pixel)};
            }
            out.set(static_cast<size_t>(x), to, c);
        }
    }
    return "";
}

// Run-length data, bottom row first: every run, literal and jump must stay
// inside the picture, and the data must reach its end mark within the file.
std::string read_runs(const unsigned char *bytes, size_t size, const layout &f, plain_picture &out)
{
    const unsigned char *p = bytes + f.pixels_at;
    const size_t n = size - f.pixels_at;
    const bool four_bits = f.compression == bi_rle4;
    const palette colours(bytes, f);
    const char *past_picture = "its run-length data runs past the end of the picture";
    std::string why;
    rgb c;
    if (!colours.colour(0, c, why))
        return why;
    out.fill(c);  // what the data skips
    // Encoders such as ImageMagick's write a row's padding too (to whole 32-bit
    // words of pixels): it is data, but no part of the picture.
    const int64_t row_end = four_bits ? (f.w + 7) / 8 * 8 : (f.w + 3) / 4 * 4;
    int64_t x = 0, row = 0;
    // `count` pixels from x on, the i-th of palette index `index(i)`.
    auto pixels = [&](int64_t count, auto index) -> std::string {
        if (row >= f.h)
            return past_picture;
        if (x + count > row_end)
            return "its run-length data runs past the end of a row";
        for (int64_t i = 0; i < count; i++) {
            if (!colours.colour(index(i), c, why))
                return why;
            if (x + i < f.w)
                out.set(static_cast<size_t>(x + i), static_cast<size_t>(row), c);
        }
        x += count;
        return "";
    };
    for (size_t at = 0;;) {
        if (at + 2 > n)
            return cut_short;
        const unsigned count = p[at], code = p[at + 1];
        at += 2;
        if (count > 0) {  // a run: one index, or two alternating
            why = pixels(count, [&](int64_t i) { return four_bits ? (i % 2 ? code & 15 : code >> 4) : code; });
        } else if (code == 0) {  // end of row
            x = 0;
            if (++row > f.h)
                return past_picture;
        } else if (code == 1) {  // end of picture
            return "";
        } else if (code == 2) {  // jump right and up
            if (at + 2 > n)
                return cut_short;
            x += p[at];
            row += p[at + 1];
            at += 2;
            if (x > row_end || row > f.h || (row == f.h && x > 0))
                return past_picture;
        } else {  // `code` literal pixels, padded to 16 bits
            const size_t literal = four_bits ? (code + 1) / 2 : code;
            if (at + literal > n)
                return cut_short;
            const unsigned char *l = p + at;
            why = pixels(code, [&](int64_t i) {
                return four_bits ? (l[i / 2] >> (i % 2 ? 0 : 4)) & 15u : static_cast<unsigned>(l[i]);
            });
            at += literal + (literal & 1);
        }
        if (!why.empty())
            return why;
    }
}

}  // namespace

std::vector<unsigned char> plain_bmp(const unsigned char *bytes, size_t size, std::string &why)
{
    layout f;
    why = read_layout(bytes, size, f);
    if (!why.empty())
        return {};
    plain_picture out(f.w, f.h);
    why = f.compression == bi_rle8 || f.compression == bi_rle4 ? read_runs(bytes, size, f, out)
                                                                : read_rows(bytes, f, out);
    if (!why.empty())
        return {};
    return out.take();
}
