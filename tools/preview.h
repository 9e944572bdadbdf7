// The page's preview, the picture a messenger shows with a link to it: the
// toy in flight, its window's frame pixel for pixel on a wider canvas in the
// frame picture's own colours, and the title beside it in the library's
// 8 x 8 font, each of its pixels a square.
#pragma once

#include <string>

#include "layout.h"

// The size messengers show large (1.91 : 1).
constexpr int preview_w = 1200, preview_h = 630;
// The frame shown: the ball aimed from its start at (300, 240), released and
// flown this many steps, past its fourth turn and in the open.
constexpr int preview_aim_x = 300, preview_aim_y = 240, preview_steps = 580;
// The window's frame on the canvas, as far from its left as from its top
// and bottom; the title in the middle of the rest.
constexpr int preview_frame_x = (preview_h - window_h) / 2, preview_frame_y = preview_frame_x;
static_assert(preview_frame_y >= 0 && preview_frame_x + window_w < preview_w, "the frame fits on the canvas");

// Writes the preview of the toy with its pictures from `pictures_dir` as a
// PNG at `path`, with the library at 32 bits a pixel; false if it cannot,
// and `problem` then says why.
bool write_preview(const std::string &pictures_dir, const std::string &title, const std::string &path,
                   std::string &problem);
