#include "picture_file.h"

#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

// A read-only PACKFILE over a buffer, so that the library's BMP loader reads
// the reader's plain form of the picture from memory.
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

// The reader's plain form of a picture (empty if it was refused) as a bitmap.
BITMAP *load_plain(const std::vector<unsigned char> &plain, RGB *palette, std::string &why)
{
    if (plain.empty())
        return nullptr;
    memory_reader r{plain.data(), static_cast<long>(plain.size()), 0};
    PACKFILE *f = pack_fopen_vtable(&memory_vtable, &r);
    // Converts to the current colour depth, as load_bitmap does: it is the
    // loader load_bitmap calls for a .bmp file.
    BITMAP *b = f ? load_bmp_pf(f, palette) : nullptr;
    if (f)
        pack_fclose(f);
    if (!b)
        why = "there is not enough memory for it";  // all else the plain form rules out
    return b;
}

// fopen for a name in the system's own characters: wide ones on Windows,
// where fopen's narrow names go through the ANSI code page and cannot name
// every folder.
template <class C>
std::FILE *open_native(const C *name, const C *mode)
{
    if constexpr (std::is_same_v<C, wchar_t>)
        return _wfopen(name, mode);
    else
        return std::fopen(name, mode);
}

}  // namespace

BITMAP *load_picture_bytes(const unsigned char *bytes, size_t size, RGB *palette, std::string &why)
{
    return load_plain(plain_bmp(bytes, size, why), palette, why);
}

std::FILE *open_file(const std::filesystem::path &path, const char *mode)
{
    return open_native(path.c_str(), std::filesystem::path(mode).c_str());
}

std::vector<unsigned char> plain_picture(const std::filesystem::path &path, std::string &why)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_type type = fs::status(path, error).type();
    if (type == fs::file_type::directory) {
        why = "it is a folder, not a picture file";
        return {};
    }
    if (type == fs::file_type::not_found) {
        const bool link = fs::is_symlink(fs::symlink_status(path, error));
        why = link ? "it is a link to a file that is not there" : "the file is not there";
        return {};
    }
    const uintmax_t size = fs::file_size(path, error);
    if (!error && size > max_picture_file) {
        why = "the file is larger than any picture the toy takes";
        return {};
    }
    std::vector<unsigned char> bytes(error ? 0 : static_cast<size_t>(size));
    std::FILE *in = error ? nullptr : open_file(path, "rb");
    const bool read = in && std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size();
    if (in)
        std::fclose(in);
    if (!read) {
        why = "the file cannot be read";
        return {};
    }
    return plain_bmp(bytes.data(), bytes.size(), why);  // the file's bytes go before the bitmap is made
}

BITMAP *load_picture(const std::filesystem::path &path, RGB *palette, std::string &why)
{
    return load_plain(plain_picture(path, why), palette, why);
}
