#include "aim_scan.h"

#include <allegro.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>

#include "ball.h"
#include "headless_toy.h"
#include "layout.h"
#include "picture_file.h"

namespace {

// Inside while the truncated position is a pixel of the picture, as
// getpixel reads it. A ball outside only goes on outward (nothing turns it
// there), and a NaN position fails both tests, so the first step out is final.
bool inside(const ball_state &s, const BITMAP *b)
{
    return s.ball_x > -1.0f && s.ball_x < static_cast<float>(b->w) && s.ball_y > -1.0f &&
           s.ball_y < static_cast<float>(b->h);
}

// The flight step that takes the ball out, or 0 if it stays in for `steps`.
long escape_step(ball_state &s, BITMAP *frame_image, long steps)
{
    for (long step = 1; step <= steps; step++) {
        flight_step(s, frame_image);
        if (!inside(s, frame_image))
            return step;
    }
    return 0;
}

}  // namespace

aim_scan_result scan_aims(BITMAP *frame_image, int grid, long steps, unsigned threads)
{
    // Aiming reads the pointer globals, so it happens here, one aim after
    // another, as the program's first pass does; only the flights run in threads.
    std::vector<ball_state> starts;
    std::vector<aim_escape> found;
    for (int y = 0; y < window_h; y += grid)
        for (int x = 0; x < window_w; x += grid) {
            starts.push_back(launched_toward(x, y));
            found.push_back(aim_escape{x, y, 0, 0, 0, 0, 0});
        }
    mouse_x = mouse_y = 0;

    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<size_t> next{0};
    auto fly = [&] {
        for (size_t i = next++; i < starts.size(); i = next++) {
            ball_state &s = starts[i];
            aim_escape &e = found[i];
            e.step = escape_step(s, frame_image, steps);
            e.ball_x = s.ball_x;
            e.ball_y = s.ball_y;
            e.speed_x = s.speed_x;
            e.speed_y = s.speed_y;
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; t++)
        pool.emplace_back(fly);
    fly();
    for (std::thread &t : pool)
        t.join();

    aim_scan_result result;
    result.aims = static_cast<int>(found.size());
    std::copy_if(found.begin(), found.end(), std::back_inserter(result.escapes),
                 [](const aim_escape &e) { return e.step != 0; });
    return result;
}

BITMAP *load_frame_at_depth(const std::filesystem::path &path, int depth, std::string &why)
{
    set_color_depth(depth);
    PALETTE palette;
    return load_picture(path, palette, why);
}
