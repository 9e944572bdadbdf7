// libFuzzer target: any bytes as a picture file through the start-up's
// loading path (the program's reader, then the library's loader on the
// reader's plain form), from memory. A crash, a hang (-timeout), an
// unbounded allocation (-rss_limit_mb) or a refusal without a reason is a
// finding.
#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "picture_file.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        std::abort();
    set_color_depth(32);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PALETTE palette;
    std::string why;
    if (BITMAP *b = load_picture_bytes(data, size, palette, why))
        destroy_bitmap(b);
    else if (why.empty())
        std::abort();
    return 0;
}
