// Scans the aims over the window and tells how many keep the ball inside
// the frame picture, and which do not:
//   scan_aims [PICTURE [GRID [STEPS [DEPTH [THREADS]]]]]
// defaults: data/ramka.bmp, every 8th pixel, 100000 flight steps, 32 bits,
// one thread a core.
#include <allegro.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "aim_scan.h"

int main(int argc, char **argv)
{
    const std::string path = argc > 1 ? argv[1] : "data/ramka.bmp";
    const int grid = argc > 2 ? std::atoi(argv[2]) : 8;
    const long steps = argc > 3 ? std::atol(argv[3]) : 100000;
    const int depth = argc > 4 ? std::atoi(argv[4]) : 32;
    const int threads = argc > 5 ? std::atoi(argv[5]) : 0;
    if (argc > 6 || grid < 1 || steps < 1 || threads < 0) {
        std::fprintf(stderr, "usage: scan_aims [PICTURE [GRID [STEPS [DEPTH [THREADS]]]]]\n");
        return EXIT_FAILURE;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return EXIT_FAILURE;
    std::string why;
    BITMAP *frame_image = load_frame_at_depth(path, depth, why);
    if (!frame_image) {
        std::fprintf(stderr, "scan_aims: cannot load %s at %d bits: %s\n", path.c_str(), depth, why.c_str());
        return EXIT_FAILURE;
    }

    const auto start = std::chrono::steady_clock::now();
    const aim_scan_result r = scan_aims(frame_image, grid, steps, static_cast<unsigned>(threads));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    destroy_bitmap(frame_image);

    for (const aim_escape &e : r.escapes)
        std::printf("aim (%d, %d) leaves at step %ld: ball (%g, %g), speed (%g, %g)\n", e.aim_x, e.aim_y, e.step,
                    e.ball_x, e.ball_y, e.speed_x, e.speed_y);
    const int kept = r.aims - static_cast<int>(r.escapes.size());
    std::printf("%s at %d bits: %d of %d aims (%.1f %%) on a %d-pixel grid keep the ball inside for %ld steps"
                " (%.2f s)\n",
                path.c_str(), depth, kept, r.aims, 100.0 * kept / r.aims, grid, steps, took.count());
    return EXIT_SUCCESS;
}
