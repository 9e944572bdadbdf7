// libFuzzer target: any bytes as a picture file through the start-up's
// loading path (the header check, then the library's loader). A crash, a hang
// (-timeout) or an unbounded allocation (-rss_limit_mb) is a finding.
#include <allegro.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "picture_file.h"

namespace {

std::string scratch_file()
{
    char path[] = "/tmp/balltoy-fuzz-XXXXXX.bmp";  // the loader picks BMP by the extension
    int fd = mkstemps(path, 4);
    if (fd < 0)
        std::abort();
    close(fd);
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = [] {
        if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
            std::abort();
        set_color_depth(32);
        return scratch_file();
    }();
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    PALETTE palette;
    if (BITMAP *b = load_picture(path.c_str(), palette))
        destroy_bitmap(b);
    return 0;
}
