#include "ball.h"

#include <allegro.h>

#include <cmath>
#include <cstdint>

int licznik_x(int limit)
{
    // volatile: the count is the frame's pacing, so every iteration must run.
    volatile int count = 0;
    do {
        count = count + 1;
    } while (count < limit);
    return 1;
}

float dlugosc(int x1, int y1, int x2, int y2)
{
    // 32-bit arithmetic that wraps, as the machine's int does: a ball far out
    // of the picture can be more than 46,340 pixels from its target, and
    // signed overflow is undefined. Unsigned sums wrap the same way, defined.
    const uint32_t dx = static_cast<uint32_t>(x2) - static_cast<uint32_t>(x1);
    const uint32_t dy = static_cast<uint32_t>(y2) - static_cast<uint32_t>(y1);
    const auto s = static_cast<int32_t>(dx * dx + dy * dy);
    return static_cast<float>(std::sqrt(static_cast<double>(s)));
}

void speed_rule(ball_state &s)
{
    // The size comes from the truncated coordinates, the direction from the floats.
    int ix = static_cast<int>(s.ball_x);
    int iy = static_cast<int>(s.ball_y);
    int itx = static_cast<int>(s.target_x);
    int ity = static_cast<int>(s.target_y);
    float dx = dlugosc(itx, 1, ix, 1);
    float dy = dlugosc(1, ity, 1, iy);
    if (dx == 0.0f && dy == 0.0f)
        return;  // target on the ball's own pixel: no direction, keep the last speed
    if (dx > dy) {
        s.speed_y = dy / dx;
        s.speed_x = 1.0f;
    } else {
        s.speed_x = dx / dy;
        s.speed_y = 1.0f;
    }
    if (s.ball_x > s.target_x)
        s.speed_x = -s.speed_x;
    if (s.ball_y > s.target_y)
        s.speed_y = -s.speed_y;
}

void aim_step(ball_state &s)
{
    s.target_x = static_cast<float>(mouse_x);
    s.target_y = static_cast<float>(mouse_y);
    speed_rule(s);
}

void release_test(ball_state &s, bool pressed)
{
    if ((mouse_b & 1) || pressed)
        s.launched = true;
}

void flight_step(ball_state &s, BITMAP *frame_image)
{
    s.ball_x = s.ball_x + s.speed_x;
    s.ball_y = s.ball_y + s.speed_y;
    s.pixel_before = s.pixel_now;
    s.pixel_now = getpixel(frame_image, static_cast<int>(s.ball_x), static_cast<int>(s.ball_y));
    // Only entering a wall turns the ball; outside the picture reads -1, never a wall.
    if (s.pixel_now == 0 && s.pixel_before != 0)
        wall_turn(s, frame_image);
}

namespace {

// The look-ahead point turned about the ball by s.turn_angle degrees. Sums,
// products and sines in double; only the results are rounded to float.
void turn_target(ball_state &s, float ahead_x, float ahead_y)
{
    const double theta = s.turn_angle * 3.14159265 / 180;
    const double bx = s.ball_x, by = s.ball_y, ax = ahead_x, ay = ahead_y;
    s.target_x = static_cast<float>(bx + std::cos(theta) * (ax - bx) + std::sin(theta) * (ay - by));
    s.target_y = static_cast<float>(by + std::cos(theta) * (ay - by) - std::sin(theta) * (ax - bx));
}

}  // namespace

void wall_turn(ball_state &s, BITMAP *frame_image)
{
    const double bx = s.ball_x, by = s.ball_y, sx = s.speed_x, sy = s.speed_y;
    const double tx = s.target_x, ty = s.target_y;
    float ahead_x, ahead_y;
    if (s.target_x == s.ball_x || s.target_y == s.ball_y || s.speed_x == 0.0f) {
        // The line to the target gives no point here (0 / 0, or the ball
        // itself): look ten steps along the heading instead.
        ahead_x = static_cast<float>(bx + 10 * sx);
        ahead_y = static_cast<float>(by + 10 * sy);
    } else {
        // The point on the line to the target whose x is ten steps ahead.
        ahead_y = static_cast<float>(by + (ty - by) * (((bx + sx * 10.0f) - bx) / (tx - bx)));
        ahead_x = static_cast<float>(bx + (tx - bx) * ((double{ahead_y} - by) / (ty - by)));
    }

    s.turn_angle = -90;  // to the right on screen, where y grows downward
    turn_target(s, ahead_x, ahead_y);
    if (getpixel(frame_image, static_cast<int>(s.target_x), static_cast<int>(s.target_y)) == 0) {
        s.turn_angle = 90;
        turn_target(s, ahead_x, ahead_y);
    }
    speed_rule(s);
}
