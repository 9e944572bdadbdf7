#include "picture_file.h"

#include <allegro.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr size_t file_header = 14;

uint32_t le(const unsigned char *p, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--)
        v = (v << 8) | p[i];
    return v;
}

// Walks a run-length stream (8 bits or 4 bits a pixel) as the loader would
// write it, bottom row first: every run, literal and jump must stay inside
// the w x h picture and the stream must reach its end mark within the file.
bool rle_stream_ok(const unsigned char *p, size_t size, int64_t w, int64_t h, bool four_bits)
{
    int64_t x = 0, row = 0;
    size_t at = 0;
    while (at + 2 <= size) {
        const unsigned count = p[at], code = p[at + 1];
        at += 2;
        if (count > 0) {  // a run of `count` pixels
            x += count;
        } else if (code == 0) {  // end of row
            x = 0;
            row++;
        } else if (code == 1) {  // end of picture
            return true;
        } else if (code == 2) {  // jump right and up
            if (at + 2 > size)
                return false;
            x += p[at];
            row += p[at + 1];
            at += 2;
        } else {  // `code` literal pixels, padded to a 16-bit boundary
            const size_t bytes = four_bits ? (code + 1) / 2 : code;
            at += bytes + (bytes & 1);
            x += code;
        }
        if (x > w || row > h || (row == h && x > 0))
            return false;
    }
    return false;
}

// A read-only PACKFILE over a buffer, so that the library's BMP loader reads
// the bytes that were checked.
struct memory_reader {
    const unsigned char *bytes;
    long size;
    long at;
};

memory_reader &reader(void *userdata) { return *static_cast<memory_reader *>(userdata); }

int memory_getc(void *userdata)
{
    memory_reader &r = reader(userdata);
    return r.at < r.size ? r.bytes[r.at++] : EOF;
}

int memory_ungetc(int c, void *userdata)
{
    memory_reader &r = reader(userdata);
    if (r.at == 0 || r.bytes[r.at - 1] != static_cast<unsigned char>(c))
        return EOF;
    r.at--;
    return static_cast<unsigned char>(c);
}

long memory_fread(void *p, long n, void *userdata)
{
    memory_reader &r = reader(userdata);
    const long count = std::min(n, r.size - r.at);
    std::memcpy(p, r.bytes + r.at, static_cast<size_t>(count));
    r.at += count;
    return count;
}

int memory_fseek(void *userdata, int offset)
{
    memory_reader &r = reader(userdata);
    const long step = std::min(static_cast<long>(offset), r.size - r.at);
    r.at += step;
    return step == offset ? 0 : -1;
}

int memory_feof(void *userdata)
{
    memory_reader &r = reader(userdata);
    return r.at >= r.size;
}

int no_error(void *) { return 0; }
int no_putc(int, void *) { return EOF; }
long no_fwrite(const void *, long, void *) { return 0; }

PACKFILE_VTABLE make_memory_vtable()
{
    PACKFILE_VTABLE v{};
    v.pf_fclose = no_error;
    v.pf_getc = memory_getc;
    v.pf_ungetc = memory_ungetc;
    v.pf_fread = memory_fread;
    v.pf_putc = no_putc;
    v.pf_fwrite = no_fwrite;
    v.pf_fseek = memory_fseek;
    v.pf_feof = memory_feof;
    v.pf_ferror = no_error;
    return v;
}

const PACKFILE_VTABLE memory_vtable = make_memory_vtable();

}  // namespace

bool bmp_file_ok(const unsigned char *bytes, size_t size)
{
    if (size < file_header + 12 || size > max_picture_file || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const uint32_t offset = le(bytes + 10, 4);
    const uint32_t info_size = le(bytes + 14, 4);
    const unsigned char *info = bytes + file_header;
    int64_t w = 0, h = 0;
    uint32_t bpp = 0, compression = 0, colours = 0;
    if (info_size == 12) {  // OS/2: 16-bit sizes, no compression
        w = le(info + 4, 2);
        h = le(info + 6, 2);
        bpp = le(info + 10, 2);
    } else if (info_size >= 40 && info_size <= 124 && size >= file_header + info_size) {
        w = static_cast<int32_t>(le(info + 4, 4));
        h = static_cast<int32_t>(le(info + 8, 4));  // negative (top-down) is not read right
        bpp = le(info + 14, 2);
        compression = le(info + 16, 4);
        colours = le(info + 32, 4);
    } else {
        return false;
    }
    if (w < 1 || h < 1 || w > max_picture_side || h > max_picture_side || w * h > max_picture_pixels)
        return false;
    const bool known = (compression == 0 && (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32)) ||
                       (compression == 1 && bpp == 8) || (compression == 2 && bpp == 4) ||
                       (compression == 3 && (bpp == 16 || bpp == 32));
    if (!known || colours > 256 || offset < file_header + info_size || offset >= size)
        return false;
    if (compression == 1 || compression == 2)
        return rle_stream_ok(bytes + offset, size - offset, w, h, compression == 2);
    const uint64_t stride = static_cast<uint64_t>((w * bpp + 31) / 32 * 4);
    return offset + stride * static_cast<uint64_t>(h) <= size;  // the pixels are all there
}

BITMAP *load_picture_bytes(const unsigned char *bytes, size_t size, RGB *palette)
{
    if (!bmp_file_ok(bytes, size))
        return nullptr;
    memory_reader r{bytes, static_cast<long>(size), 0};
    PACKFILE *f = pack_fopen_vtable(&memory_vtable, &r);
    if (!f)
        return nullptr;
    // Converts to the current colour depth, as load_bitmap does: it is the
    // loader load_bitmap calls for a .bmp file.
    BITMAP *b = load_bmp_pf(f, palette);
    pack_fclose(f);
    return b;
}

BITMAP *load_picture(const std::filesystem::path &path, RGB *palette)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return nullptr;  // missing, or a folder of that name
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > max_picture_file)
        return nullptr;
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return nullptr;
    return load_picture_bytes(bytes.data(), bytes.size(), palette);
}
