// The frames the toy must show, composed natively by the library from the
// pictures with the program's own rules and drawing (src/ball.cpp,
// src/draw.cpp), for the page's tests to hold the canvas against:
//   native_frames PICTURES_DIR
// reads requests, one a line, and answers each on standard output:
//   aim X Y [X Y ...]  the waiting ball aimed at each pointer position in turn
//   flight X Y STEPS   aimed at (X, Y), released, then STEPS steps of flight
//   turns X Y STEPS    the flight steps, up to STEPS, after which the speed changes
// A frame comes as "frame W H" on a line, then W x H pixels as red, green,
// blue and alpha bytes, the order a canvas's getImageData gives; turns as
// "turns" and the step numbers on a line.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ball.h"
#include "draw.h"
#include "layout.h"
#include "picture_file.h"

namespace {

struct pictures {
    BITMAP *frame_image, *ball_sprite, *back_buffer;
};

void write_frame(const ball_state &s, const pictures &p)
{
    compose_frame(s, p.back_buffer, p.ball_sprite, p.frame_image);
    const int w = p.back_buffer->w, h = p.back_buffer->h;
    std::vector<unsigned char> rgba;
    rgba.reserve(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const int c = getpixel(p.back_buffer, x, y);
            rgba.insert(rgba.end(), {static_cast<unsigned char>(getr32(c)), static_cast<unsigned char>(getg32(c)),
                                     static_cast<unsigned char>(getb32(c)), 255});
        }
    std::cout << "frame " << w << ' ' << h << '\n';
    std::cout.write(reinterpret_cast<const char *>(rgba.data()), static_cast<std::streamsize>(rgba.size()));
}

// As the program's loop: aiming while it waits, then released and flying.
ball_state aimed(int x, int y)
{
    ball_state s;
    mouse_x = x;  // no mouse here: the pointer is ours to set
    mouse_y = y;
    aim_step(s);
    s.launched = true;
    return s;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: native_frames PICTURES_DIR\n");
        return EXIT_FAILURE;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return EXIT_FAILURE;
    set_color_depth(32);  // the web platform's desktop depth
    const std::string dir = argv[1];
    PALETTE palette;
    pictures p{load_picture((dir + "/" + frame_file).c_str(), palette),
               load_picture((dir + "/" + sprite_file).c_str(), palette), create_bitmap(window_w, window_h)};
    if (!p.frame_image || !p.ball_sprite || !p.back_buffer) {
        std::fprintf(stderr, "native_frames: cannot load the pictures from %s\n", dir.c_str());
        return EXIT_FAILURE;
    }
    clear_bitmap(p.back_buffer);  // as the program does

    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream in(line);
        std::string what;
        int x = 0, y = 0, steps = 0;
        in >> what;
        if (what == "aim") {
            ball_state s;
            while (in >> x >> y) {
                mouse_x = x;
                mouse_y = y;
                aim_step(s);
            }
            write_frame(s, p);
        } else if (what == "flight" && in >> x >> y >> steps) {
            ball_state s = aimed(x, y);
            for (int i = 0; i < steps; i++)
                flight_step(s, p.frame_image);
            write_frame(s, p);
        } else if (what == "turns" && in >> x >> y >> steps) {
            ball_state s = aimed(x, y);
            std::cout << "turns";
            for (int i = 1; i <= steps; i++) {
                const float sx = s.speed_x, sy = s.speed_y;
                flight_step(s, p.frame_image);
                if (s.speed_x != sx || s.speed_y != sy)
                    std::cout << ' ' << i;
            }
            std::cout << '\n';
        } else {
            std::fprintf(stderr, "native_frames: cannot read the request \"%s\"\n", line.c_str());
            return EXIT_FAILURE;
        }
        std::cout.flush();
    }
    destroy_bitmap(p.back_buffer);
    destroy_bitmap(p.ball_sprite);
    destroy_bitmap(p.frame_image);
    return EXIT_SUCCESS;
}
