// Windows only, run under Wine by the Linux tests: each picture file named on
// the command line read as start-up reads it, at 32 bits, and written back
// beside it as NAME.shown.bmp (the library's save_bmp, 24 bits a pixel), or,
// if it is refused, its reason as NAME.why.
//   exit 0  every file read or refused     4  the library could not start
#include <allegro.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "picture_file.h"

int main(int argc, char **argv)
{
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 4;
    set_color_depth(32);
    for (int i = 1; i < argc; i++) {
        const std::string name = argv[i];
        PALETTE palette;
        std::string why;
        if (BITMAP *b = load_picture(name, palette, why)) {
            save_bmp((name + ".shown.bmp").c_str(), b, palette);
            destroy_bitmap(b);
        } else {
            std::ofstream(name + ".why", std::ios::binary) << why;
        }
    }
    return 0;
}
END_OF_MAIN()
