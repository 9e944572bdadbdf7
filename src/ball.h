// The ball's rules: its state, aiming, the speed rule, flight and the wall turn.
// Nothing here draws; the only input read is what the rules name (the pointer
// while aiming, the left button for the release), so a test drives all of it
// with a memory bitmap as the frame picture.
#pragma once

struct BITMAP;

// The whole state of the frame loop, owned by main.
struct ball_state {
    float ball_x = 140.0f;  // centre of the ball, window pixels
    float ball_y = 160.0f;
    float speed_x = 0.0f;   // added to the position on every flight step
    float speed_y = 0.0f;
    float target_x = 0.0f;  // the point the ball heads for
    float target_y = 0.0f;
    bool launched = false;
    int pixel_now = 333;    // non-zero: the first flight step comes from open space
    int pixel_before = 0;
    int turn_angle = 0;     // degrees, -90 (right) or 90 (left)
};

// The frame delay: a busy count that the optimiser must not remove. Returns 1.
int licznik_x(int limit);

// Distance between two integer points.
float dlugosc(int x1, int y1, int x2, int y2);

// Speed toward the target: exactly +-1 along the dominant axis.
void speed_rule(ball_state &s);

// While waiting: aim at the mouse pointer.
void aim_step(ball_state &s);

// The left button releases the ball: held now (mouse_b), or `pressed` since
// the last pass and let go already; nothing brings it back.
void release_test(ball_state &s, bool pressed);

// Once released: one step along the speed, turning on entering a wall.
void flight_step(ball_state &s, BITMAP *frame_image);

// A right angle to the right, or to the left when ten steps that way is wall.
void wall_turn(ball_state &s, BITMAP *frame_image);
