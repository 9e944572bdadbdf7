// Writes the frames of a flight as BMP files, frame by frame through the
// program's own rules and drawing, for the README's animation:
//   flight_frames PICTURES_DIR OUT_DIR AIM_X AIM_Y STEPS EVERY
// aims from the start point at (AIM_X, AIM_Y), releases the ball and writes
// every EVERY-th of STEPS frames as OUT_DIR/frame-NNNNN.bmp.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ball.h"
#include "draw.h"
#include "headless_toy.h"

int main(int argc, char **argv)
{
    if (argc != 7) {
        std::fprintf(stderr, "usage: flight_frames PICTURES_DIR OUT_DIR AIM_X AIM_Y STEPS EVERY\n");
        return EXIT_FAILURE;
    }
    const std::string pictures = argv[1], out = argv[2];
    const int steps = std::atoi(argv[5]), every = std::atoi(argv[6]);
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0 || every < 1)
        return EXIT_FAILURE;
    set_color_depth(32);
    const toy_pictures toy(pictures);
    if (!toy.loaded()) {
        std::fprintf(stderr, "flight_frames: cannot load the pictures from %s: %s\n", pictures.c_str(),
                     toy.problem.c_str());
        return EXIT_FAILURE;
    }

    ball_state state = launched_toward(std::atoi(argv[3]), std::atoi(argv[4]));
    bool ok = true;
    for (int step = 0; step < steps && ok; step++) {
        if (step > 0)
            flight_step(state, toy.frame_image);
        if (step % every == 0) {
            compose_frame(state, toy.back_buffer, toy.ball_sprite, toy.frame_image);
            char name[32];
            std::snprintf(name, sizeof name, "/frame-%05d.bmp", step / every);
            ok = save_bmp((out + name).c_str(), toy.back_buffer, nullptr) == 0;
        }
    }
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
