// The whole-program suites that run for more than one build: their cases
// and fixtures here, their bodies in program_suites.cpp, and each build's
// instantiations in its label's test program (tests/window, tests/windows,
// tests/arm64, tests/install). A program links every body, so a suite it
// does not instantiate is allowed to stay so (program_suites.cpp).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "picture_cases.h"
#include "toy_window.h"

// Which build runs, at which depth of the X display.
struct window_case {
    build kind;
    int depth;
};

std::string case_name(const testing::TestParamInfo<window_case> &i);
void PrintTo(const window_case &c, std::ostream *out);

class Window : public testing::TestWithParam<window_case> {};

// What the Window and QuickPress suites check, once the toy shows its
// window on some display: the window 480 x 480 and the speed line exact for
// a table of pointer positions; a click releasing the ball along the rules'
// path past its third turn, and a second one changing nothing; a click and
// an Esc quicker than a pass releasing the ball and ending the program.
void expect_aims_shown(const x_display &x, const std::string &window, toy_run &run, const toy_pictures &pictures);
void expect_flight_on_path(const x_display &x, const std::string &window, toy_run &run, const toy_pictures &pictures);
void expect_quick_presses_count(const x_display &x, const std::string &window, toy_run &run,
                                const toy_pictures &pictures);

class WindowIcon : public testing::TestWithParam<window_case> {};

// The window's close button: the request a window manager sends, while the
// ball waits and while it flies, ends the program as Esc does, with 0.
struct close_case {
    build kind;
    bool openbox;  // through a real window manager's close (wmctrl -c), or sent as one would
    bool flying;
};

void PrintTo(const close_case &c, std::ostream *out);
std::string close_case_name(const testing::TestParamInfo<close_case> &i);

class CloseButton : public testing::TestWithParam<close_case> {};

// A click and an Esc press quicker than a pass, as xdotool sends them with
// no hold: the click releases the ball and the key ends the program, every
// time. Each run is a test of its own, so that the X11 ones run side by side.
struct quick_case {
    build kind;
    int run;
};

void PrintTo(const quick_case &c, std::ostream *out);
std::string quick_case_name(const testing::TestParamInfo<quick_case> &i);
// Ten runs of the build.
std::vector<quick_case> quick_runs(build kind);

class QuickPress : public testing::TestWithParam<quick_case> {};

// Where the program finds its pictures when started outside its own folder:
// the working directory's first, then its own.
// An ARM package is the one installed on this machine with dpkg, the
// Windows installation the one the installer made in the Wine prefix of
// the environment (their tests' fixtures).
enum class program_copy { x11_build, windows_build, package, prefix, arm64_package, armhf_package, windows_installed };
enum class start_with { nothing, own_frame, broken_frame };

struct search_case {
    const char *name;
    program_copy which;
    start_with start;
    const char *folder_name;  // a build's folder: "" for its usual name
};

void PrintTo(const search_case &c, std::ostream *out);
std::string search_case_name(const testing::TestParamInfo<search_case> &i);

class PictureSearch : public testing::TestWithParam<search_case> {};

// Every broken or odd picture: the program runs with it, or it ends at
// start-up with 255 and a message naming the file; never a signal, never a hang.
struct odd_picture_case {
    window_case where;
    picture_cases::picture_case picture;
};

void PrintTo(const odd_picture_case &c, std::ostream *out);
// Every case on X11 and armhf; on Windows a missing frame and a broken
// sprite, at both depths; on arm64, whose loading the emulated logic tests
// cover, the broken sprite.
std::vector<odd_picture_case> odd_pictures(build kind);
std::string odd_picture_name(const testing::TestParamInfo<odd_picture_case> &i);

class OddPicture : public testing::TestWithParam<odd_picture_case> {};

// The Debian package as the install test unpacked it (a scratch root with
// usr/ in it), and the install test's `cmake --install --prefix`.
extern const std::string package_root;
extern const std::string install_prefix;

// A key's value in a desktop entry; "" if the entry has no such key.
std::string entry_value(const std::string &entry, const std::string &key);

// The program's icon (data/balltoy_icon.xpm) as 0xRRGGBB values row by row,
// with its size in w and h.
std::vector<uint32_t> program_icon(int &w, int &h);
