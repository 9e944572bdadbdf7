// Draws the toy's two pictures and writes them as BMP files into the folder
// given on the command line (default: the working directory).
//   frame picture: open space in bright colours, walls of pure black
//   ball sprite:   32 x 32, the ball centred, magenta (the mask colour) around it
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "layout.h"

namespace {

// Every open-space colour keeps a channel of 8 or more, so it stays
// non-zero (not a wall) at 15 and 16 bits too.
void draw_frame_picture(BITMAP *b)
{
    for (int y = 0; y < b->h; y++) {
        int t = y * 255 / (b->h - 1);
        hline(b, 0, y, b->w - 1, makecol(200 - t / 6, 225 + t / 10, 255 - t / 3));
    }
    // A pale band under the speed line keeps it readable.
    rectfill(b, 0, 0, b->w - 1, 19, makecol(250, 246, 228));

    const int wall = makecol(0, 0, 0);
    for (int i = 0; i < 10; i++)  // the outer wall, ten pixels thick
        rect(b, 8 + i, 22 + i, b->w - 9 - i, b->h - 9 - i, wall);
    circlefill(b, 330, 140, 38, wall);
    circlefill(b, 120, 345, 46, wall);
    rectfill(b, 240, 300, 400, 326, wall);
    const int bar[] = {170, 270, 186, 270, 290, 196, 274, 196};  // a slanted bar
    polygon(b, 4, bar, wall);
    const int wedge[] = {300, 420, 430, 380, 430, 440};
    polygon(b, 3, wedge, wall);
}

void draw_ball_sprite(BITMAP *b)
{
    clear_to_color(b, makecol(255, 0, 255));
    const int c = sprite_half;
    circlefill(b, c, c, 13, makecol(110, 10, 20));
    circlefill(b, c, c, 12, makecol(215, 40, 45));
    circlefill(b, c - 1, c - 1, 9, makecol(235, 70, 70));
    circlefill(b, c - 4, c - 5, 4, makecol(255, 170, 165));
    circlefill(b, c - 5, c - 6, 1, makecol(255, 240, 235));
}

bool write_picture(const std::string &dir, const char *name, int w, int h, void (*draw)(BITMAP *))
{
    BITMAP *b = create_bitmap(w, h);
    if (!b)
        return false;
    draw(b);
    std::string path = dir + "/" + name;
    bool ok = save_bmp(path.c_str(), b, nullptr) == 0;
    destroy_bitmap(b);
    if (!ok)
        std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char **argv)
{
    std::string dir = argc > 1 ? argv[1] : ".";
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return EXIT_FAILURE;
    set_color_depth(24);
    bool ok = write_picture(dir, frame_file, window_w, window_h, draw_frame_picture) &&
              write_picture(dir, sprite_file, 2 * sprite_half, 2 * sprite_half, draw_ball_sprite);
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
