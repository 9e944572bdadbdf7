// libFuzzer target: any bytes as a picture file through the start-up's
// loading path (the header check, then the library's loader on the same
// bytes), from memory. A crash, a hang (-timeout) or an unbounded allocation
// (-rss_limit_mb) is a finding.
#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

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
    if (BITMAP *b = load_picture_bytes(data, size, palette))
        destroy_bitmap(b);
    return 0;
}
