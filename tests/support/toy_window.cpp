#include "toy_window.h"

#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "draw.h"
#include "layout.h"

namespace {

namespace fs = std::filesystem;

// A picture is ready when the program shows the frame it should: the library
// needs its own time to notice a move, and frames take what the machine gives.
constexpr double frame_wait_seconds = 20;

// Longer than the library's 10 ms between its reads of the input, as a
// person holds a key or a button.
constexpr double hold_seconds = 0.15;

// Wine traces the text of every message box the Windows build shows.
const char *wine_debug = "WINEDEBUG=-all,trace+msgbox";
// Wine names the program's windows' class after the executable.
const char *wine_class = "balltoy.exe";

// The Windows build's message box: a dialog of the program's, or "" after the given time.
std::string find_message_box(const x_display &x, double seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        std::istringstream ids(x.x({"xdotool", "search", "--onlyvisible", "--class", wine_class}).output);
        for (std::string id; ids >> id;)
            if (x.x({"xprop", "-id", id, "_NET_WM_WINDOW_TYPE"}).output.find("_NET_WM_WINDOW_TYPE_DIALOG") !=
                std::string::npos)
                return id;
        sleep_for(0.1);
    } while (std::chrono::steady_clock::now() < deadline);
    return "";
}

// The sprite's corner: subtracted in float, then truncated toward zero.
int sprite_x(const ball_state &s) { return static_cast<int>(s.ball_x - sprite_half); }
int sprite_y(const ball_state &s) { return static_cast<int>(s.ball_y - sprite_half); }

// The window below the speed line, as the frame for `s` must show it.
int expected_pixel(BITMAP *frame, BITMAP *sprite, const ball_state &s, int x, int y)
{
    int u = x - sprite_x(s), v = y - sprite_y(s);
    if (u >= 0 && v >= 0 && u < sprite->w && v < sprite->h) {
        int p = getpixel(sprite, u, v);
        if (p != bitmap_mask_color(sprite))
            return p;
    }
    return getpixel(frame, x, y);
}

// The library hands the X server the frame in memory it shares with it and
// goes on at once, so the server may copy it while the program is already
// writing the next one over it; the two copies can cross anywhere, even
// within a row. So a screenshot between two frames may show any mix of the
// older and the newer one. True if every pixel of the rectangle
// [x0, x1) x [y0, y1) of the shot is from one of them; pixel(newer, x, y)
// gives either frame.
template <class Pixel>
bool frame_or_mix(BITMAP *shot, int x0, int y0, int x1, int y1, Pixel pixel)
{
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const int p = getpixel(shot, x, y);
            if (p != pixel(false, x, y) && p != pixel(true, x, y))
                return false;
        }
    return true;
}

}  // namespace

toy_run::toy_run(build kind, const std::vector<std::string> &env, const toy_place &place)
    : kind(kind)
{
    if (kind != build::windows) {
        folder = dir.file(place.folder_name.empty() ? "balltoy" : place.folder_name);
        fs::create_directory(folder);
        fs::copy_file(kind == build::arm64 ? BALLTOY_ARM64_EXE : kind == build::armhf ? BALLTOY_ARMHF_EXE : BALLTOY_EXE,
                      fs::path(folder) / "balltoy");
        for (const char *name : {frame_file, sprite_file})
            fs::copy_file(fs::path(BALLTOY_DATA_DIR) / name, fs::path(folder) / name);
    } else {
        // What a Windows user gets: the zip, unpacked, and the program in it started.
        if (!std::getenv("WINEPREFIX"))
            throw std::runtime_error("WINEPREFIX is not set: the tests make their own Wine prefix");
        folder = unpack_zip(BALLTOY_WINDOWS_ZIP, dir);
        if (!place.folder_name.empty()) {
            const std::string renamed = dir.file(place.folder_name);
            fs::rename(folder, renamed);
            folder = renamed;
        }
    }
    start = folder;
    if (place.elsewhere) {
        start = dir.file("elsewhere");
        fs::create_directory(start);
    }
    if (place.prepare)
        place.prepare(folder, start);
    if (kind != build::windows)
        start_x11(folder + "/balltoy", env, place.launcher);
    else
        start_wine(folder + "/balltoy.exe", env);
}

toy_run::toy_run(build kind, const std::vector<std::string> &env, const std::string &exe, const std::string &start)
    : kind(kind), start(start)
{
    if (kind != build::windows)
        start_x11(exe, env);
    else
        start_wine(exe, env);
}

void toy_run::start_wine(const std::string &exe, std::vector<std::string> env)
{
    env.push_back(wine_debug);
    toy = std::make_unique<process>(std::vector<std::string>{"wine", exe}, env, start, dir.file("stdout.txt"));
}

// With the stand-in xmessage first in PATH; an ARM build under the
// emulator, which runs the stand-in natively.
void toy_run::start_x11(const std::string &exe, std::vector<std::string> env,
                        const std::vector<std::string> &launcher)
{
    fs::create_directory(dir.file("bin"));
    write_file(dir.file("bin/xmessage"), read_file(BALLTOY_XMESSAGE_STAND_IN), true);
    env.push_back("PATH=" + dir.file("bin") + ":" + std::getenv("PATH"));
    std::vector<std::string> command = launcher;
    if (kind == build::arm64 || kind == build::armhf) {
        std::istringstream emulator(kind == build::arm64 ? BALLTOY_ARM64_EMULATOR : BALLTOY_ARMHF_EMULATOR);
        for (std::string word; emulator >> word;)
            command.push_back(word);
    }
    command.push_back(exe);
    toy = std::make_unique<process>(command, env, start, dir.file("stdout.txt"), dir.file("stderr.txt"));
}

std::string toy_run::find_window(const x_display &x, double seconds) const
{
    return ::find_window(x, seconds, kind == build::windows ? wine_class : BALLTOY_WM_CLASS);
}

std::string toy_run::printed()
{
    return read_file(dir.file("stdout.txt"));
}

std::string toy_run::printed_errors()
{
    return kind != build::windows ? read_file(dir.file("stderr.txt")) : "";
}

std::string toy_run::shown()
{
    if (kind != build::windows)
        return read_file(dir.file("bin/message.txt"));
    std::string text = printed();  // Wine's trace of the box, with its quotes escaped
    for (size_t at; (at = text.find("\\\"")) != std::string::npos;)
        text.erase(at, 1);
    return text;
}

std::string toy_run::why_no_window()
{
    std::string state = "still runs";
    if (!toy->running()) {
        const int status = toy->wait_status();
        state = WIFSIGNALED(status) ? "was killed by signal " + std::to_string(WTERMSIG(status))
                                    : "has ended with status " + std::to_string(WEXITSTATUS(status));
    }
    return "no window appeared; the program " + state +
           " and printed:\n" + printed() + "\non standard error:\n" + printed_errors() + "\nits messages:\n" + shown();
}

void toy_run::expect_ends_on_esc(const x_display &x, const std::string &window,
                                 void (*press)(const x_display &, const std::string &, const char *))
{
    press(x, window, "Escape");
    expect_ended_by("Esc");
}

void toy_run::expect_ended_by(const std::string &what)
{
    ASSERT_TRUE(toy->wait_for_exit(20)) << what << " did not end the program";
    ASSERT_FALSE(WIFSIGNALED(toy->wait_status())) << "killed by signal " << WTERMSIG(toy->wait_status());
    EXPECT_EQ(WEXITSTATUS(toy->wait_status()), 0);
}

void toy_run::expect_start_up_failure(const x_display *x, const std::string &words)
{
    if (x && kind == build::windows) {
        const std::string box = find_message_box(*x, 30);
        ASSERT_NE(box, "") << "no message box appeared; the program " << (toy->running() ? "still runs" : "has ended")
                           << " and printed:\n" << printed();
        sleep_for(0.5);
        ASSERT_TRUE(toy->running()) << "it ended before its message was dismissed";
        hold_key(*x, box, "Return");
    }
    ASSERT_TRUE(toy->wait_for_exit(30)) << "still running: the message must not wait for anyone";
    int status = toy->wait_status();
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    message = x ? shown() : printed_errors();
    EXPECT_NE(message.find(words), std::string::npos) << "message was: " << message;
    if (!x) {
        EXPECT_EQ(printed().find(words), std::string::npos) << "standard output has it too: " << printed();
    }
}

const char *pictures_at_depth(int x_depth)
{
    set_color_depth(x_depth == 24 ? 32 : x_depth);
    return BALLTOY_DATA_DIR;
}

BITMAP *expected_frame(BITMAP *frame, BITMAP *sprite, const ball_state &s)
{
    BITMAP *b = create_bitmap(window_w, window_h);
    clear_bitmap(b);  // as the program does
    compose_frame(s, b, sprite, frame);
    return b;
}

long wait_for_picture(const x_display &x, const std::string &window, BITMAP *want, const scratch_dir &dir)
{
    long diff = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(frame_wait_seconds);
    do {
        BITMAP *shot = screenshot(x, window, dir.path());
        if (shot) {
            diff = differing_pixels(shot, want);
            destroy_bitmap(shot);
            if (diff == 0)
                return 0;
        }
        sleep_for(0.05);
    } while (std::chrono::steady_clock::now() < deadline);
    return diff;
}

long show_aimed(const x_display &x, const std::string &window, const toy_pictures &pictures, int px, int py,
                const scratch_dir &dir)
{
    return show_aimed(x, window, pictures.frame_image, pictures.ball_sprite, px, py, dir);
}

long show_aimed(const x_display &x, const std::string &window, BITMAP *frame, BITMAP *sprite, int px, int py,
                const scratch_dir &dir)
{
    settle_pointer(x, window);
    move_pointer(x, window, px, py);
    ball_state s;
    s.target_x = static_cast<float>(px);
    s.target_y = static_cast<float>(py);
    speed_rule(s);
    BITMAP *want = expected_frame(frame, sprite, s);
    const long diff = wait_for_picture(x, window, want, dir);
    destroy_bitmap(want);
    return diff;
}

long wait_for_flight(const x_display &x, const std::string &window, const toy_pictures &pictures,
                     const std::vector<ball_state> &path, const scratch_dir &dir, double seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        BITMAP *shot = screenshot(x, window, dir.path());
        if (shot) {
            const long at = find_on_path(shot, pictures.frame_image, pictures.ball_sprite, path, 1);
            destroy_bitmap(shot);
            if (at >= 1)
                return at;
        }
    } while (std::chrono::steady_clock::now() < deadline);
    return -1;
}

std::string keep_screenshot(const scratch_dir &dir)
{
    const testing::TestInfo *t = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(t->test_suite_name()) + "." + t->name() + ".bmp";
    for (char &c : name)
        if (c == '/')
            c = '_';
    std::string kept = (fs::current_path() / name).string();
    fs::copy_file(dir.file("screenshot.bmp"), kept, fs::copy_options::overwrite_existing);
    return kept;
}

std::vector<ball_state> flight_path(BITMAP *frame, int pointer_x, int pointer_y, int steps)
{
    ball_state s = launched_toward(pointer_x, pointer_y);
    std::vector<ball_state> path{s};
    for (int i = 0; i < steps; i++) {
        flight_step(s, frame);
        path.push_back(s);
    }
    return path;
}

long find_on_path(BITMAP *shot, BITMAP *frame, BITMAP *sprite, const std::vector<ball_state> &path, size_t from)
{
    for (size_t i = from; i + 1 < path.size(); i++) {
        // First a quick look around the sprite alone, below the speed line.
        auto near_sprite = [&](bool newer, int x, int y) {
            return expected_pixel(frame, sprite, path[i + newer], x, y);
        };
        int x0 = std::max(0, sprite_x(path[i]) - 1), x1 = std::min(shot->w, sprite_x(path[i]) + sprite->w + 1);
        int y0 = std::max(16, sprite_y(path[i]) - 1), y1 = std::min(shot->h, sprite_y(path[i]) + sprite->h + 1);
        if (x0 < x1 && y0 < y1 && !frame_or_mix(shot, x0, y0, x1, y1, near_sprite))
            continue;
        BITMAP *older = expected_frame(frame, sprite, path[i]);
        BITMAP *newer = expected_frame(frame, sprite, path[i + 1]);
        bool found = shot->w == older->w && shot->h == older->h &&
                     frame_or_mix(shot, 0, 0, shot->w, shot->h, [&](bool is_newer, int x, int y) {
                         return getpixel(is_newer ? newer : older, x, y);
                     });
        destroy_bitmap(older);
        destroy_bitmap(newer);
        if (found)
            return static_cast<long>(i);
    }
    return -1;
}

void hold_key(const x_display &x, const std::string &window, const char *key)
{
    x.key(window, key, stroke::down);
    sleep_for(hold_seconds);
    x.key(window, key, stroke::up);
}

void tap_key(const x_display &x, const std::string &window, const char *key)
{
    x.key(window, key, stroke::tap);
}

void tap_button(const x_display &x)
{
    x.button(stroke::tap);
}

void move_pointer(const x_display &x, const std::string &window, int px, int py)
{
    x.move_pointer(window, px, py);
}

void hold_button(const x_display &x)
{
    x.button(stroke::down);
    sleep_for(hold_seconds);
    x.button(stroke::up);
}

namespace {

// Whether the window shows more than one colour: the program's first frame,
// drawn once its mouse is installed, and not the blank window before it.
bool shows_a_frame(const x_display &x, const std::string &window, const scratch_dir &dir)
{
    BITMAP *shot = screenshot(x, window, dir.path());
    if (!shot)
        return false;
    const int first = getpixel(shot, 0, 0);
    bool more = false;
    for (int y = 0; y < shot->h && !more; y++)
        for (int x_at = 0; x_at < shot->w && !more; x_at++)
            more = getpixel(shot, x_at, y) != first;
    destroy_bitmap(shot);
    return more;
}

}  // namespace

bool wait_for_first_frame(const x_display &x, const std::string &window)
{
    scratch_dir dir;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(frame_wait_seconds);
    while (!shows_a_frame(x, window, dir)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        sleep_for(0.05);
    }
    return true;
}

void settle_pointer(const x_display &x, const std::string &window)
{
    // A slow start (the emulated build's) installs the mouse late.
    wait_for_first_frame(x, window);
    sleep_for(0.6);
    move_pointer(x, window, 20, 460);
    sleep_for(0.3);
}
