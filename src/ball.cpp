#include "ball.h"

#include <allegro.h>

#include <cmath>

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
    int s = (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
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
