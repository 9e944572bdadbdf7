// The toy without its window, for the tools, the benchmark and the tests:
// its pictures and back buffer as start-up makes them, and the ball aimed
// and released as the program's loop does it.
#pragma once

#include <string>

#include "ball.h"

struct BITMAP;

// The frame picture and the ball sprite loaded from `folder` as start-up
// loads them, at the library's current colour depth, and a cleared back
// buffer of the window's size; each nullptr if it could not be made, and
// `problem` then says why.
struct toy_pictures {
    BITMAP *frame_image = nullptr, *ball_sprite = nullptr, *back_buffer = nullptr;
    std::string problem;
    explicit toy_pictures(const std::string &folder);
    ~toy_pictures();
    toy_pictures(const toy_pictures &) = delete;
    toy_pictures &operator=(const toy_pictures &) = delete;
    bool loaded() const { return frame_image && ball_sprite && back_buffer; }
};

// The waiting ball aimed at the pointer at (x, y), set through the pointer
// globals the rules read (no mouse driver runs here), and released.
ball_state launched_toward(int x, int y);
