/*
 * Builds the toy's bitmaps without a window and yields balls already released, ready for
 * flight_step.
 */
#include "headless_toy.h"

#include <allegro.h>

#include <utility>

#include "layout.h"
#include "picture_file.h"

toy_pictures::toy_pictures(const std::string &folder)
{
    PALETTE palette;
    std::string why;
    // Both loads are tried; if both fail, problem keeps only the sprite's message.
    for (auto [picture, name] : {std::pair{&frame_image, frame_file}, std::pair{&ball_sprite, sprite_file}})
        if (!(*picture = load_picture(folder + "/" + name, palette, why)))
            problem = std::string(name) + ": " + why;
    back_buffer = create_bitmap(window_w, window_h);
    if (back_buffer)
        clear_bitmap(back_buffer);  // as the program does
}

toy_pictures::~toy_pictures()
{
    destroy_bitmap(back_buffer);
    destroy_bitmap(ball_sprite);
    destroy_bitmap(frame_image);
}

ball_state launched_toward(int x, int y)
{
    ball_state s;
    // Shared globals, still set after return, so launches must run one at a time.
    mouse_x = x;
    mouse_y = y;
    aim_step(s);
    s.launched = true;
    return s;
}
