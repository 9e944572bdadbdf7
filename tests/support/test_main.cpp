// Every test binary runs the real library with no display: memory bitmaps,
// the BMP loader, getpixel and the built-in font all work without one.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return EXIT_FAILURE;
    return RUN_ALL_TESTS();
}
