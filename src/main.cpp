// balltoy: a ball in a framed picture. While it waits it aims at the mouse
// pointer; a left click releases it; Esc, the window's close button or a
// signal asking it to end (SIGTERM, SIGINT, SIGHUP) ends the program.
#include <allegro.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ball.h"
#include "draw.h"
#include "layout.h"
#include "picture_search.h"
#include "platform.h"

namespace {

constexpr int failure_status = -1;

// Raised by the window's close button and by the signals that ask a program
// to end. The library calls request_close on its own thread, and a signal
// handler may call nothing else, so it only sets this; the loop reads it
// beside Esc.
std::atomic<bool> close_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler stores to it");

void request_close()
{
    close_requested = true;
}

// Presses as the library reports them, on its own thread: latched, so that a
// press let go again between two passes counts as one held across a pass;
// each is taken where the loop reads it, once a pass.
std::atomic<bool> left_pressed{false};
std::atomic<bool> esc_pressed{false};

void latch_left_press(int flags)
{
    if (flags & MOUSE_FLAG_LEFT_DOWN)
        left_pressed = true;
}

void latch_esc_press(int scancode)
{
    if (scancode == KEY_ESC)  // its release comes with 0x80 set
        esc_pressed = true;
}

void init()
{
    // The page starts main again in the same process after the toy ends:
    // nothing of the last run's presses or requests is left over.
    close_requested = false;
    left_pressed = false;
    esc_pressed = false;
    hold_end_signals();
    prepare_window();
    if (allegro_init() != 0) {
        // The library leaves allegro_error empty here, so say it ourselves;
        // with no system driver its allegro_message would print to stdout.
        std::fputs("balltoy: cannot start the graphics library (no display reachable?)\n", stderr);
        std::exit(failure_status);
    }
    end_on_signals(request_close);
    int depth = desktop_color_depth();
    if (depth == 0)
        depth = 16;  // the desktop's depth cannot be told
    set_color_depth(depth);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, window_w, window_h, 0, 0) != 0) {
        allegro_message("%s\n", allegro_error);
        std::exit(failure_status);
    }
    finish_window();
    set_close_button_callback(request_close);
    install_timer();
    install_keyboard();
    keyboard_lowlevel_callback = latch_esc_press;
    install_mouse();
    mouse_callback = latch_left_press;
    show_mouse(screen);
}

void deinit()
{
    // A second signal must not cut short the library's exit, which puts
    // back the handlers it found.
    hold_end_signals();
    clear_keybuf();
}

void draw_frame(const ball_state &s, BITMAP *back_buffer, BITMAP *ball_sprite, BITMAP *frame_image)
{
    compose_frame(s, back_buffer, ball_sprite, frame_image);
    blit(back_buffer, screen, 0, 0, 0, 0, back_buffer->w, back_buffer->h);  // one copy a frame
}

// Shows what start-up could not do, if anything; true when all is there.
bool start_up_done(BITMAP *back_buffer, const std::string &picture_problem)
{
    if (back_buffer && picture_problem.empty())
        return true;
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);  // close the window before the message
    allegro_message("balltoy: %s\n",
                    back_buffer ? picture_problem.c_str() : "not enough memory for the frame buffer");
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
    const std::vector<std::filesystem::path> folders = picture_folders(program_path(), BALLTOY_DATA_FROM_PROGRAM);
    PALETTE palette;  // the loader writes the files' palettes here; nothing reads it
    std::string problem;
    BITMAP *ball_sprite = find_picture(sprite_file, folders, palette, problem, own_picture_name);
    BITMAP *frame_image = ball_sprite ? find_picture(frame_file, folders, palette, problem, own_picture_name) : nullptr;
    if (!start_up_done(back_buffer, problem)) {
        destroy_pictures(back_buffer, ball_sprite, frame_image);
        return failure_status;
    }
    clear_bitmap(back_buffer);  // a frame picture smaller than the window leaves the rest black, not garbage
    ball_state state;

    // Frame loop: Esc, the close button and the signals are looked at only
    // here, so a pass always runs to the end.
    while (!key[KEY_ESC] && !esc_pressed.exchange(false) && !close_requested) {
        licznik_x(frame_delay_count);
        if (state.launched)
            flight_step(state, frame_image);
        else
            aim_step(state);
        release_test(state, left_pressed.exchange(false));
        draw_frame(state, back_buffer, ball_sprite, frame_image);
    }

    // Shutdown
    destroy_pictures(back_buffer, ball_sprite, frame_image);
    deinit();
    return 0;
}
END_OF_MAIN()
