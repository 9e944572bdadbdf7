#include "preview.h"

#include <allegro.h>

#include <algorithm>
#include <memory>

#include "ball.h"
#include "draw.h"
#include "frame_picture.h"
#include "headless_toy.h"
#include "png_file.h"

namespace {

using bitmap = std::unique_ptr<BITMAP, decltype(&destroy_bitmap)>;

// The font's pixels at most this large: the title beside the frame, not
// filling the canvas.
constexpr int max_title_scale = 8;
constexpr int title_margin = 32;  // at least, between the title and the frame or the canvas's edge

// The sky beside the frame goes on from the frame picture's own, row for
// row, so that the picture's margins meet it unseen; above and below the
// picture, its first and last rows of sky.
void paint_sky(BITMAP *canvas)
{
    for (int y = 0; y < canvas->h; y++) {
        const int row = std::clamp(y - preview_frame_y, frame_top, window_h - 1);
        hline(canvas, 0, y, canvas->w - 1, colour_of(sweep_colour(row, window_h)));
    }
}

// `text` in the library's font with its top-left corner at (x, y), each of
// its pixels a square of `scale` pixels; false if there is no memory for it.
bool draw_enlarged(BITMAP *canvas, const std::string &text, int x, int y, int scale, int colour)
{
    const bitmap small(create_bitmap(text_length(font, text.c_str()), text_height(font)), destroy_bitmap);
    if (!small)
        return false;
    clear_bitmap(small.get());
    const int ink = makecol(255, 255, 255);
    textout_ex(small.get(), font, text.c_str(), 0, 0, ink, -1);
    for (int v = 0; v < small->h; v++)
        for (int u = 0; u < small->w; u++)
            if (getpixel(small.get(), u, v) == ink)
                rectfill(canvas, x + u * scale, y + v * scale, x + (u + 1) * scale - 1, y + (v + 1) * scale - 1,
                         colour);
    return true;
}

}  // namespace

bool write_preview(const std::string &pictures_dir, const std::string &title, const std::string &path,
                   std::string &problem)
{
    set_color_depth(32);
    const toy_pictures toy(pictures_dir);
    if (!toy.loaded()) {
        problem = "cannot load the pictures from " + pictures_dir + ": " + toy.problem;
        return false;
    }
    const int area_x = preview_frame_x + window_w, area_w = preview_w - area_x;
    const int title_length = text_length(font, title.c_str());
    const int scale = title_length > 0 ? std::min(max_title_scale, (area_w - 2 * title_margin) / title_length) : 0;
    if (scale < 1) {
        problem = "the title \"" + title + "\" does not fit beside the frame";
        return false;
    }
    ball_state s = launched_toward(preview_aim_x, preview_aim_y);
    for (int step = 0; step < preview_steps; step++)
        flight_step(s, toy.frame_image);
    compose_frame(s, toy.back_buffer, toy.ball_sprite, toy.frame_image);

    const bitmap canvas(create_bitmap(preview_w, preview_h), destroy_bitmap);
    if (!canvas) {
        problem = "no memory for the canvas";
        return false;
    }
    paint_sky(canvas.get());
    blit(toy.back_buffer, canvas.get(), 0, 0, preview_frame_x, preview_frame_y, window_w, window_h);
    // The title in black, and under it a brass shadow half a font pixel
    // away, as gilt lines the frame's black.
    const int title_w = title_length * scale, title_h = text_height(font) * scale;
    const int x = area_x + (area_w - title_w) / 2, y = (preview_h - title_h) / 2;
    const int shadow = scale / 2;
    if (!draw_enlarged(canvas.get(), title, x + shadow, y + shadow, scale, colour_of(gilt_colour)) ||
        !draw_enlarged(canvas.get(), title, x, y, scale, colour_of(wall_colour))) {
        problem = "no memory for the title";
        return false;
    }

    if (!write_rgb_png(path, canvas.get())) {
        problem = "cannot write " + path;
        return false;
    }
    return true;
}
