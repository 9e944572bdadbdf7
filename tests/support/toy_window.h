// The toy in a real window on an X display (a private X server, or a
// Wayland desktop's Xwayland), as built for X11 or for Windows (run under
// Wine): started beside its pictures, driven as a person would, and read
// back with screenshots against the frames the rules and the library
// compose headless.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ball.h"
#include "desktop.h"
#include "headless_toy.h"

struct BITMAP;

// The X11 build, the Windows build (run under Wine), and the arm64 and
// armhf packages' programs (run under the user-mode emulator, with the
// machine's libraries of their architecture).
enum class build { x11, windows, arm64, armhf };

// Whether a build's tests give the X server a window manager. Wine's do, as
// every desktop has one: without one, Wine waits two seconds for it each time
// a window goes (at the exit, and when a message box is answered).
constexpr bool with_window_manager(build kind)
{
    return kind == build::windows;
}

// Keys and buttons held for a while, as a person presses them.
void hold_key(const x_display &x, const std::string &window, const char *key);
void hold_button(const x_display &x);
// Pressed and let go at once, quicker than a pass of the program's loop.
void tap_key(const x_display &x, const std::string &window, const char *key);
void tap_button(const x_display &x);

// Where the program is, and where it is started.
struct toy_place {
    // The name of the program's folder, in the scratch folder: "" for
    // "balltoy" (X11, ARM) or the zip's own folder (Windows).
    std::string folder_name;
    // Started in an empty folder of its own, not in the program's folder.
    bool elsewhere = false;
    // Changes the program's folder and its working directory (the same
    // folder unless `elsewhere`) before the start.
    std::function<void(const std::string &folder, const std::string &start)> prepare;
    // Words before the program's command: a desktop's user's, where the
    // desktop runs its programs as another user than the tests'.
    std::vector<std::string> launcher;
};

// The program copied into a scratch folder beside its two pictures, as a
// build folder or the unpacked zip holds it, and started; stopped when it goes.
struct toy_run {
    build kind;
    scratch_dir dir;
    std::string folder;  // the program's folder, with its pictures
    std::string start;   // its working directory
    std::unique_ptr<process> toy;

    toy_run(build kind, const std::vector<std::string> &env, const toy_place &place = {});
    // A build installed elsewhere, started in `start` as it is (a Windows
    // one under Wine, in the Wine prefix of the environment).
    toy_run(build kind, const std::vector<std::string> &env, const std::string &exe, const std::string &start);

    // The program's main window, or "" after the given time.
    std::string find_window(const x_display &x, double seconds) const;
    std::string why_no_window();
    // Esc, pressed the given way (held, by default), must end the program
    // with status 0.
    void expect_ends_on_esc(const x_display &x, const std::string &window,
                            void (*press)(const x_display &, const std::string &, const char *) = hold_key);
    // `what` (Esc, a close request) has ended the program with status 0.
    void expect_ended_by(const std::string &what);
    // The program ends with 255 (its -1), not by a signal, after a message
    // holding `words`: in a message box on the given display, which it waits
    // for until it is dismissed, or on standard error, and not on standard
    // output, when there is no display (nullptr).
    // The message's text is kept in `message`.
    void expect_start_up_failure(const x_display *x, const std::string &words);
    std::string message;

private:
    void start_x11(const std::string &exe, std::vector<std::string> env,
                   const std::vector<std::string> &launcher = {});
    void start_wine(const std::string &exe, std::vector<std::string> env);
    // What the program printed (under Wine, with its standard error), what
    // the X11 build printed on standard error, or showed in a message box.
    std::string printed();
    std::string printed_errors();
    std::string shown();
};

// The folder of the toy's pictures, with the library set to the depth it
// reports for an X display of the given depth (32 for 24), to load them:
// toy_pictures pictures(pictures_at_depth(24)).
const char *pictures_at_depth(int x_depth);

// What the window must show for this state, composed by the program's own
// drawing (src/draw.cpp) as the program composes it.
BITMAP *expected_frame(BITMAP *frame, BITMAP *sprite, const ball_state &s);

// Aims the waiting ball at (px, py) and screenshots until the window shows
// it, which also shows that the program reads its input; the last difference.
long show_aimed(const x_display &x, const std::string &window, const toy_pictures &pictures, int px, int py,
                const scratch_dir &dir);
// The same over the given frame picture and sprite.
long show_aimed(const x_display &x, const std::string &window, BITMAP *frame, BITMAP *sprite, int px, int py,
                const scratch_dir &dir);

// Screenshots until the window shows `want` or time runs out; the last difference.
long wait_for_picture(const x_display &x, const std::string &window, BITMAP *want, const scratch_dir &dir);

// Screenshots until the window shows a frame of the path past its first, the
// aimed ball, or the given time runs out; where on the path, or -1.
long wait_for_flight(const x_display &x, const std::string &window, const toy_pictures &pictures,
                     const std::vector<ball_state> &path, const scratch_dir &dir, double seconds);

// Copies the latest screenshot out of the scratch folder for a look after a failure; its path.
std::string keep_screenshot(const scratch_dir &dir);

// The frames the program must show from aiming at the pointer on: the aimed
// ball, then one frame per flight step, as the rules compute them headless.
std::vector<ball_state> flight_path(BITMAP *frame, int pointer_x, int pointer_y, int steps);

// The first place i on the path, from `from` on, such that the screenshot
// shows frame i, or a mix of frames i and i+1; -1 if there is none.
long find_on_path(BITMAP *shot, BITMAP *frame, BITMAP *sprite, const std::vector<ball_state> &path, size_t from);

void move_pointer(const x_display &x, const std::string &window, int px, int py);
// The pointer's first moves after start-up are misread: wait, then make a throwaway move.
void settle_pointer(const x_display &x, const std::string &window);
// Screenshots until the window shows the program's first frame, drawn once
// start-up is done (the window appears before that); false after a while.
bool wait_for_first_frame(const x_display &x, const std::string &window);
