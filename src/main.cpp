// balltoy: a ball in a framed picture. While it waits it aims at the mouse
// pointer; a left click releases it; Esc ends the program.
#include <allegro.h>

#include <cstdlib>

#include "ball.h"
#include "draw.h"
#include "layout.h"
#include "picture_file.h"
#include "window_icon.h"

namespace {

constexpr int failure_status = -1;

void init()
{
    prepare_window_icon();
    if (allegro_init() != 0) {
        // The library leaves allegro_error empty here, so say it ourselves.
        allegro_message("balltoy: cannot start the graphics library (no display reachable?)\n");
        std::exit(failure_status);
    }
    int depth = desktop_color_depth();
    if (depth == 0)
        depth = 16;  // the desktop's depth cannot be told
    set_color_depth(depth);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, window_w, window_h, 0, 0) != 0) {
        allegro_message("%s\n", allegro_error);
        std::exit(failure_status);
    }
    show_window_icon();
    install_timer();
    install_keyboard();
    install_mouse();
    show_mouse(screen);
}

void deinit()
{
    clear_keybuf();
}

void draw_frame(const ball_state &s, BITMAP *back_buffer, BITMAP *ball_sprite, BITMAP *frame_image)
{
    compose_frame(s, back_buffer, ball_sprite, frame_image);
    blit(back_buffer, screen, 0, 0, 0, 0, back_buffer->w, back_buffer->h);  // one copy a frame
}

// Shows the first thing start-up could not have; true when all three are there.
bool pictures_ready(BITMAP *back_buffer, BITMAP *ball_sprite, BITMAP *frame_image)
{
    const char *missing = !ball_sprite ? sprite_file : !frame_image ? frame_file : nullptr;
    if (back_buffer && !missing)
        return true;
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);  // close the window before the message
    if (!back_buffer)
        allegro_message("balltoy: not enough memory for the frame buffer\n");
    else
        allegro_message("balltoy: cannot load the picture \"%s\" from the working directory\n", missing);
    return false;
}

void destroy_pictures(BITMAP *back_buffer, BITMAP *ball_sprite, BITMAP *frame_image)
{
    // destroy_bitmap accepts nullptr.
    destroy_bitmap(back_buffer);
    destroy_bitmap(ball_sprite);
    destroy_bitmap(frame_image);
}

}  // namespace

int main()
{
    // Start-up
    init();
    BITMAP *back_buffer = create_bitmap(SCREEN_W, SCREEN_W);  // the window is square
    PALETTE palette;  // the loader writes the files' palettes here; nothing reads it
    BITMAP *ball_sprite = load_picture(sprite_file, palette);
    BITMAP *frame_image = load_picture(frame_file, palette);
    if (!pictures_ready(back_buffer, ball_sprite, frame_image)) {
        destroy_pictures(back_buffer, ball_sprite, frame_image);
        return failure_status;
    }
    clear_bitmap(back_buffer);  // a frame picture smaller than the window leaves the rest black, not garbage
    ball_state state;

    // Frame loop: Esc is looked at only here, so a pass always runs to the end.
    while (!key[KEY_ESC]) {
        licznik_x(frame_delay_count);
        if (state.launched)
            flight_step(state, frame_image);
        else
            aim_step(state);
        release_test(state);
        draw_frame(state, back_buffer, ball_sprite, frame_image);
    }

    // Shutdown
    destroy_pictures(back_buffer, ball_sprite, frame_image);
    deinit();
    return 0;
}
END_OF_MAIN()
