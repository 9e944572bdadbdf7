/*
 * Turns a bitmap into a PNG file held in memory until it is compressed. The two public writers
 * only gather pixel bytes, row after row from the top, as palette indices or as red, green and
 * blue. Both hand them to one shared encoder, which adds the filter bytes, deflates the whole
 * picture as one stream and writes the chunks in the order PNG requires.
 */
#include "png_file.h"

#include <allegro.h>

#include <cstdint>
#include <fstream>

#include <zlib.h>

namespace {

void put_be(std::string &s, uint32_t v)
{
    // Highest byte first, as PNG stores its integers: 1200 is 0x4B0 and becomes 00 00 04 B0.
    for (int i = 3; i >= 0; i--)
        s += static_cast<char>((v >> (8 * i)) & 0xff);
}

void put_chunk(std::ofstream &out, const char *type, const std::string &data)
{
    std::string chunk = type + data;
    std::string length;
    put_be(length, static_cast<uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so it is taken before the
    // length is put in front.
    put_be(chunk, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(chunk.data()),
                                              static_cast<uInt>(chunk.size()))));
    out << length << chunk;
}

// `rows` holds each row's pixels, with no filter byte yet; `palette` is
// empty for red, green and blue (colour type 2), or a palette's red, green
// and blue bytes (colour type 3).
bool write_png(const std::string &path, int w, int h, const std::string &palette, const std::string &rows)
{
    std::string header;
    put_be(header, w);
    put_be(header, h);
    const char colour_type = palette.empty() ? 2 : 3;
    // The braced list keeps the zero bytes, where a string literal would end at the first one.
    header += std::string{8, colour_type, 0, 0, 0};  // depth 8, deflate, no filter, no interlace
    // Needs h of at least 1 and rows of equal length: 1200 RGB pixels give 3600 bytes, 3601 once
    // filtered.
    const size_t row_bytes = rows.size() / h;
    std::string filtered;
    for (size_t at = 0; at < rows.size(); at += row_bytes) {
        filtered += '\0';  // filter type: none
        filtered.append(rows, at, row_bytes);
    }
    uLongf length = compressBound(static_cast<uLong>(filtered.size()));
    std::string zlib(length, '\0');
    if (compress2(reinterpret_cast<Bytef *>(zlib.data()), &length, reinterpret_cast<const Bytef *>(filtered.data()),
                  static_cast<uLong>(filtered.size()), Z_BEST_COMPRESSION) != Z_OK)
        return false;
    // compress2 has replaced the upper bound in `length` with the size really used, so the unused
    // tail is cut off.
    zlib.resize(length);

    std::ofstream out(path, std::ios::binary);
    out << "\x89PNG\r\n\x1a\n";
    put_chunk(out, "IHDR", header);
    if (!palette.empty())
        put_chunk(out, "PLTE", palette);
    put_chunk(out, "IDAT", zlib);
    put_chunk(out, "IEND", "");
    return static_cast<bool>(out);
}

}  // namespace

bool write_palette_png(const std::string &path, BITMAP *b, const RGB *pal, int colours, int scale)
{
    std::string palette;
    for (int i = 0; i < colours; i++)
        palette += std::string{static_cast<char>(_rgb_scale_6[pal[i].r]), static_cast<char>(_rgb_scale_6[pal[i].g]),
                               static_cast<char>(_rgb_scale_6[pal[i].b])};
    std::string rows;
    // Integer division repeats pixels: at scale 6, columns 0 to 5 all read source column 0.
    for (int y = 0; y < b->h * scale; y++)
        for (int x = 0; x < b->w * scale; x++)
            rows += static_cast<char>(getpixel(b, x / scale, y / scale));
    return write_png(path, b->w * scale, b->h * scale, palette, rows);
}

bool write_rgb_png(const std::string &path, BITMAP *b)
{
    // Channels are unpacked by the bitmap's own depth, whatever depth the library is currently set
    // to.
    const int depth = bitmap_color_depth(b);
    std::string rows;
    rows.reserve(static_cast<size_t>(b->w) * b->h * 3);
    for (int y = 0; y < b->h; y++)
        for (int x = 0; x < b->w; x++) {
            const int c = getpixel(b, x, y);
            rows += std::string{static_cast<char>(getr_depth(depth, c)), static_cast<char>(getg_depth(depth, c)),
                                static_cast<char>(getb_depth(depth, c))};
        }
    return write_png(path, b->w, b->h, "", rows);
}
