// The whole program in a real window on a private X server: what it shows,
// how it follows the pointer, how it ends, and how it fails at start-up.
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ball.h"
#include "desktop.h"
#include "picture_cases.h"
#include "window_icon.h"

namespace {

namespace fs = std::filesystem;

// A picture is ready when the program shows the frame it should: the library
// needs its own time to notice a move, and frames take what the machine gives.
constexpr double frame_wait_seconds = 20;

// Test doubles for the message window: the library starts xmessage and waits
// for it; this one records its words and returns at once.
const char *xmessage_stub = "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/message.txt\"\n";

struct toy_run {
    scratch_dir dir;   // the test's files, and the program's working directory unless it is given one
    std::unique_ptr<process> toy;

    // Starts the program with the pictures copied in (and then changed by `prepare`).
    template <class Prepare>
    toy_run(const std::vector<std::string> &env, Prepare prepare)
    {
        for (const char *name : {"ramka.bmp", "0605015.bmp"})
            fs::copy_file(fs::path(BALLTOY_DATA_DIR) / name, dir.file(name));
        prepare(dir);
        start(env, BALLTOY_EXE, dir.path());
    }

    // Starts `exe` in `workdir` as it is.
    toy_run(const std::vector<std::string> &env, const std::string &exe, const std::string &workdir)
    {
        start(env, exe, workdir);
    }

    explicit toy_run(const std::vector<std::string> &env) : toy_run(env, [](const scratch_dir &) {}) {}

    // With the stand-in xmessage first in PATH.
    void start(const std::vector<std::string> &env, const std::string &exe, const std::string &workdir)
    {
        fs::create_directory(dir.file("bin"));
        write_file(dir.file("bin/xmessage"), xmessage_stub, true);
        std::vector<std::string> full_env = env;
        full_env.push_back("PATH=" + dir.file("bin") + ":" + std::getenv("PATH"));
        toy = std::make_unique<process>(std::vector<std::string>{exe}, full_env, workdir, dir.file("stdout.txt"));
    }

    // Esc, held, must end the program with status 0.
    void expect_ends_on_esc(const x_server &x, const std::string &window);

    std::string why_no_window()
    {
        return std::string("no window appeared; the program ") +
               (toy->running() ? "still runs" : "has ended") + " and printed:\n" +
               read_file(dir.file("stdout.txt")) + "\nits messages:\n" + read_file(dir.file("bin/message.txt"));
    }

    // Exit status 255 (the program's -1) after the given message, and no signal.
    void expect_start_up_failure(const std::string &message_file, const std::string &words)
    {
        ASSERT_TRUE(toy->wait_for_exit(30)) << "still running: the message must not wait for anyone";
        int status = toy->wait_status();
        ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 255);
        EXPECT_NE(read_file(dir.file(message_file)).find(words), std::string::npos)
            << "message was: " << read_file(dir.file(message_file));
    }
};

BITMAP *load_picture(const char *name)
{
    PALETTE palette;
    std::string path = fs::path(BALLTOY_DATA_DIR) / name;
    return load_bitmap(path.c_str(), palette);
}

// The sprite's corner: subtracted in float, then truncated toward zero.
int sprite_x(const ball_state &s) { return static_cast<int>(s.ball_x - 16.0f); }
int sprite_y(const ball_state &s) { return static_cast<int>(s.ball_y - 16.0f); }

// What the window must show: the frame picture, the speed line at (10, 5) in
// (100, 100, 255), and the ball sprite with its corner 16 pixels up and left
// of the ball's centre.
BITMAP *expected_frame(BITMAP *frame, BITMAP *sprite, const ball_state &s)
{
    BITMAP *b = create_bitmap(480, 480);
    clear_to_color(b, makecol(1, 2, 3));
    blit(frame, b, 0, 0, 0, 0, 480, 480);
    textprintf_ex(b, font, 10, 5, makecol(100, 100, 255), -1, "Szybkosc x: %f, Szybkosc y: %f",
                  s.speed_x, s.speed_y);
    masked_blit(sprite, b, 0, 0, sprite_x(s), sprite_y(s), sprite->w, sprite->h);
    return b;
}

// Screenshots until the window shows `want` or time runs out; the last difference.
long wait_for_picture(const x_server &x, const std::string &window, BITMAP *want, const scratch_dir &dir)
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

// Copies the latest screenshot out of the scratch folder for a look after a failure.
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

// Keys and buttons are held for a while: the library samples input every 10 ms.
void hold_key(const x_server &x, const std::string &window, const char *key)
{
    x.x({"xdotool", "windowfocus", "--sync", window});
    x.x({"xdotool", "keydown", key});
    sleep_for(0.15);
    x.x({"xdotool", "keyup", key});
}

void move_pointer(const x_server &x, const std::string &window, int px, int py)
{
    x.x({"xdotool", "mousemove", "--sync", "--window", window, std::to_string(px), std::to_string(py)});
}

void hold_button(const x_server &x)
{
    x.x({"xdotool", "mousedown", "1"});
    sleep_for(0.15);
    x.x({"xdotool", "mouseup", "1"});
}

// The frames the program must show from aiming at the pointer on: the aimed
// ball, then one frame per flight step, as the rules compute them headless.
std::vector<ball_state> flight_path(BITMAP *frame, int pointer_x, int pointer_y, int steps)
{
    ball_state s;
    s.target_x = static_cast<float>(pointer_x);
    s.target_y = static_cast<float>(pointer_y);
    speed_rule(s);
    std::vector<ball_state> path{s};
    s.launched = true;
    for (int i = 0; i < steps; i++) {
        flight_step(s, frame);
        path.push_back(s);
    }
    return path;
}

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

// The library sends a frame to the X server a few lines at a time, so a
// screenshot may catch the window between two frames: the rows above some
// line from the newer frame, the rest still from the older one. True if the
// rectangle [x0, x1) x [y0, y1) of the shot is one of those pictures (or the
// older or the newer frame whole); pixel(newer, x, y) gives either frame.
template <class Pixel>
bool frame_or_tear(BITMAP *shot, int x0, int y0, int x1, int y1, Pixel pixel)
{
    auto row_is = [&](int y, bool newer) {
        for (int x = x0; x < x1; x++)
            if (getpixel(shot, x, y) != pixel(newer, x, y))
                return false;
        return true;
    };
    int y = y0;
    while (y < y1 && row_is(y, true))
        y++;
    for (; y < y1; y++)
        if (!row_is(y, false))
            return false;
    return true;
}

// The first place i on the path, from `from` on, such that the screenshot
// shows frame i, or frame i+1 over frame i; -1 if there is none.
long find_on_path(BITMAP *shot, BITMAP *frame, BITMAP *sprite, const std::vector<ball_state> &path, size_t from)
{
    for (size_t i = from; i + 1 < path.size(); i++) {
        // First a quick look around the sprite alone, below the speed line.
        auto near_sprite = [&](bool newer, int x, int y) {
            return expected_pixel(frame, sprite, path[i + newer], x, y);
        };
        int x0 = std::max(0, sprite_x(path[i]) - 1), x1 = std::min(shot->w, sprite_x(path[i]) + sprite->w + 1);
        int y0 = std::max(16, sprite_y(path[i]) - 1), y1 = std::min(shot->h, sprite_y(path[i]) + sprite->h + 1);
        if (x0 < x1 && y0 < y1 && !frame_or_tear(shot, x0, y0, x1, y1, near_sprite))
            continue;
        BITMAP *older = expected_frame(frame, sprite, path[i]);
        BITMAP *newer = expected_frame(frame, sprite, path[i + 1]);
        bool found = shot->w == older->w && shot->h == older->h &&
                     frame_or_tear(shot, 0, 0, shot->w, shot->h, [&](bool is_newer, int x, int y) {
                         return getpixel(is_newer ? newer : older, x, y);
                     });
        destroy_bitmap(older);
        destroy_bitmap(newer);
        if (found)
            return static_cast<long>(i);
    }
    return -1;
}

void toy_run::expect_ends_on_esc(const x_server &x, const std::string &window)
{
    hold_key(x, window, "Escape");
    ASSERT_TRUE(toy->wait_for_exit(20)) << "Esc did not end the program";
    ASSERT_FALSE(WIFSIGNALED(toy->wait_status())) << "killed by signal " << WTERMSIG(toy->wait_status());
    EXPECT_EQ(WEXITSTATUS(toy->wait_status()), 0);
}

// The pointer's first moves after start-up are misread: wait, then make a throwaway move.
void settle_pointer(const x_server &x, const std::string &window)
{
    sleep_for(0.6);
    move_pointer(x, window, 20, 460);
    sleep_for(0.3);
}

// The toy's two pictures, loaded at the depth the library reports for an X
// display of the given depth (32 for 24).
struct toy_pictures {
    BITMAP *frame = nullptr, *sprite = nullptr;
    explicit toy_pictures(int x_depth)
    {
        set_color_depth(x_depth == 24 ? 32 : x_depth);
        frame = load_picture("ramka.bmp");
        sprite = load_picture("0605015.bmp");
    }
    ~toy_pictures()
    {
        destroy_bitmap(frame);
        destroy_bitmap(sprite);
    }
    toy_pictures(const toy_pictures &) = delete;
    toy_pictures &operator=(const toy_pictures &) = delete;
};

class Window : public testing::TestWithParam<int> {};

TEST_P(Window, ShowsTheFrameAndTheSpeedTowardThePointerUntilEsc)
{
    const int x_depth = GetParam();
    toy_pictures pictures(x_depth);
    BITMAP *frame = pictures.frame, *sprite = pictures.sprite;
    ASSERT_TRUE(frame && sprite);

    x_server x(x_depth);
    toy_run run({x.env()});
    std::string window = find_window(x, 30);
    ASSERT_NE(window, "") << run.why_no_window();
    EXPECT_NE(x.x({"xwininfo", "-id", window}).output.find("Width: 480\n  Height: 480"), std::string::npos);

    settle_pointer(x, window);

    // The last one is on the ball's own pixel: the speed stays as it was.
    const int pointer[][2] = {{300, 240}, {100, 100}, {200, 220}, {140, 300}, {139, 300}, {140, 160}};
    ball_state s;
    for (const auto &p : pointer) {
        move_pointer(x, window, p[0], p[1]);
        s.target_x = static_cast<float>(p[0]);
        s.target_y = static_cast<float>(p[1]);
        speed_rule(s);
        BITMAP *want = expected_frame(frame, sprite, s);
        EXPECT_EQ(wait_for_picture(x, window, want, run.dir), 0)
            << "pointer at (" << p[0] << ", " << p[1] << "): pixels differ from the expected frame; "
            << "the last screenshot is kept as " << keep_screenshot(run.dir);
        destroy_bitmap(want);
    }

    run.expect_ends_on_esc(x, window);
}

TEST_P(Window, AClickReleasesTheBallAlongTheComputedPathUntilEsc)
{
    const int x_depth = GetParam();
    toy_pictures pictures(x_depth);
    BITMAP *frame = pictures.frame, *sprite = pictures.sprite;
    ASSERT_TRUE(frame && sprite);
    const int aim_x = 300, aim_y = 240;
    const std::vector<ball_state> path = flight_path(frame, aim_x, aim_y, 200000);
    std::vector<size_t> turns;  // where the speed changes
    for (size_t i = 2; i < path.size(); i++)
        if (path[i].speed_x != path[i - 1].speed_x || path[i].speed_y != path[i - 1].speed_y)
            turns.push_back(i);
    ASSERT_GE(turns.size(), 5u) << "this aim should bounce the ball around the frame";

    x_server x(x_depth);
    toy_run run({x.env()});
    std::string window = find_window(x, 30);
    ASSERT_NE(window, "") << run.why_no_window();
    settle_pointer(x, window);
    move_pointer(x, window, aim_x, aim_y);
    BITMAP *aimed = expected_frame(frame, sprite, path[0]);
    ASSERT_EQ(wait_for_picture(x, window, aimed, run.dir), 0) << "the aimed ball was not shown";
    destroy_bitmap(aimed);

    // Each screenshot must be a frame of the path, later than the one before,
    // until the ball is seen past its third turn; then a second click, after
    // which it must go on along the same path.
    hold_button(x);
    long seen = 0;
    int shots_after_second_click = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (shots_after_second_click < 5 && std::chrono::steady_clock::now() < deadline) {
        BITMAP *shot = screenshot(x, window, run.dir.path());
        ASSERT_NE(shot, nullptr);
        long at = find_on_path(shot, frame, sprite, path, static_cast<size_t>(seen));
        destroy_bitmap(shot);
        ASSERT_GE(at, 0) << "the window shows a frame that is not on the path after step " << seen
                         << "; it is kept as " << keep_screenshot(run.dir);
        seen = at;
        if (shots_after_second_click >= 0)
            shots_after_second_click++;
        else if (static_cast<size_t>(seen) > turns[2]) {
            hold_button(x);
            shots_after_second_click = 0;
        }
    }
    ASSERT_GE(shots_after_second_click, 5) << "the ball was last seen at step " << seen;
    EXPECT_GT(static_cast<size_t>(seen), turns[2]);

    run.expect_ends_on_esc(x, window);
}

INSTANTIATE_TEST_SUITE_P(Depths, Window, testing::Values(24, 16),
                         [](const testing::TestParamInfo<int> &i) { return "depth" + std::to_string(i.param); });

#include "balltoy_icon.xpm"

// The icon's pixels as 0xRRGGBB, decoded from its XPM data (two characters a colour).
std::vector<uint32_t> xpm_pixels(const char *const *xpm, int &w, int &h)
{
    int colours = 0, chars = 0;
    std::sscanf(xpm[0], "%d %d %d %d", &w, &h, &colours, &chars);
    std::map<std::string, uint32_t> colour_of;
    for (int i = 1; i <= colours; i++) {
        std::string line = xpm[i];
        colour_of[line.substr(0, 2)] = static_cast<uint32_t>(std::stoul(line.substr(line.find('#') + 1), nullptr, 16));
    }
    std::vector<uint32_t> pixels;
    for (int y = 0; y < h; y++) {
        std::string row = xpm[1 + colours + y];
        for (int x = 0; x < w; x++)
            pixels.push_back(colour_of.at(row.substr(2 * static_cast<size_t>(x), 2)));
    }
    return pixels;
}

TEST(WindowIcon, IsTheProgramsIcon)
{
    x_server x(24);
    toy_run run({x.env()});
    std::string window = find_window(x, 30);
    ASSERT_NE(window, "") << run.why_no_window();
    int w, h, want_w, want_h;
    std::vector<uint32_t> shown = window_icon(x.display(), window, w, h);
    std::vector<uint32_t> want = xpm_pixels(balltoy_icon_xpm, want_w, want_h);
    ASSERT_FALSE(shown.empty()) << "the window has no icon";
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    ASSERT_EQ(w, want_w);
    ASSERT_EQ(h, want_h);
    long differ = 0;
    for (size_t i = 0; i < want.size(); i++)
        differ += shown[i] != want[i];
    EXPECT_EQ(differ, 0) << "icon pixels differ from the program's icon";
    run.expect_ends_on_esc(x, window);
}

// The Debian package as the install test unpacked it: a scratch root with usr/ in it.
const std::string package_root = BALLTOY_PACKAGE_ROOT;

// A key's value in a desktop entry; "" if the entry has no such key.
std::string entry_value(const std::string &entry, const std::string &key)
{
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return "";
}

// Started as its desktop entry starts it, the packaged program opens a window
// a dock can tie to the entry, and ends on Esc with 0.
TEST(Package, RunsAsItsDesktopEntryStartsIt)
{
    const std::string entry = read_file(package_root + "/usr/share/applications/balltoy.desktop");
    const std::string exec = entry_value(entry, "Exec"), path = entry_value(entry, "Path");
    const std::string wm_class = entry_value(entry, "StartupWMClass");
    ASSERT_TRUE(!exec.empty() && !path.empty() && !wm_class.empty()) << entry;
    x_server x(24);
    toy_run run({x.env()}, package_root + exec, package_root + path);
    std::string window = find_window(x, 30);
    ASSERT_NE(window, "") << run.why_no_window();
    // WM_CLASS(STRING) = "instance", "class": docks match the entry's class against either.
    const std::string classes = x.x({"xprop", "-id", window, "WM_CLASS"}).output;
    EXPECT_NE(classes.find("\"" + wm_class + "\""), std::string::npos) << classes;
    run.expect_ends_on_esc(x, window);
}

// The icon theme's PNG and the legacy XPM, decoded by ImageMagick as a
// desktop would decode them, are the program's own icon pixel for pixel.
TEST(Package, IconsAreTheProgramsIcon)
{
    int want_w, want_h;
    const std::vector<uint32_t> want = xpm_pixels(balltoy_icon_xpm, want_w, want_h);
    for (const char *icon : {"/usr/share/icons/hicolor/32x32/apps/balltoy.png", "/usr/share/pixmaps/balltoy.xpm"}) {
        scratch_dir dir;
        const std::string ppm = dir.file("icon.ppm");  // "P6 w h 255", then 8-bit RGB
        command_result r = run({"convert", package_root + icon, "-depth", "8", "ppm:" + ppm});
        ASSERT_EQ(r.status, 0) << icon << ": " << r.output;
        std::istringstream in(read_file(ppm));
        std::string magic;
        int w = 0, h = 0, top = 0;
        in >> magic >> w >> h >> top;
        in.get();
        ASSERT_EQ(magic, "P6") << icon;
        ASSERT_EQ(w, want_w) << icon;
        ASSERT_EQ(h, want_h) << icon;
        long differ = 0;
        for (uint32_t pixel : want) {
            uint32_t got = 0;
            for (int channel = 0; channel < 3; channel++)
                got = (got << 8) | static_cast<unsigned char>(in.get());
            differ += got != pixel;
        }
        ASSERT_TRUE(in) << icon << ": fewer pixels than " << want_w << " x " << want_h;
        EXPECT_EQ(differ, 0) << icon << ": pixels differ from the program's icon";
    }
}

TEST(StartUp, WithNoDisplayReachableSaysSoAndEnds)
{
    // A display number no server has: its socket does not exist.
    toy_run run({"DISPLAY=:29999"});
    run.expect_start_up_failure("stdout.txt", "cannot start the graphics library");
}

// Resident memory of a process in KiB, from /proc; -1 if it cannot be read.
long resident_kib(pid_t pid)
{
    std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// A long flight (BALLTOY_SOAK_SECONDS, a minute by default) with the
// resident memory sampled every second: it must stay flat, and the program
// must still end on Esc with 0.
TEST(Soak, FlightKeepsItsMemoryFlatAndEndsOnEsc)
{
    const char *setting = std::getenv("BALLTOY_SOAK_SECONDS");
    const int seconds = setting ? std::atoi(setting) : 60;
    x_server x(24);
    toy_run run({x.env()});
    std::string window = find_window(x, 30);
    ASSERT_NE(window, "") << run.why_no_window();
    settle_pointer(x, window);
    move_pointer(x, window, 300, 240);
    hold_button(x);

    // The first seconds settle the library's own buffers.
    const int settle = std::min(3, seconds / 2);
    std::vector<long> samples;
    for (int t = 0; t < seconds; t++) {
        sleep_for(1);
        ASSERT_TRUE(run.toy->running()) << "the program ended by itself after " << t << " s";
        samples.push_back(resident_kib(run.toy->pid()));
        ASSERT_GT(samples.back(), 0) << "cannot read the program's resident memory";
    }
    const long base = samples[settle];
    const long top = *std::max_element(samples.begin() + settle, samples.end());
    std::ostringstream trace;
    for (long kib : samples)
        trace << kib << " ";
    EXPECT_LE(top - base, 256) << "resident KiB, a sample a second: " << trace.str();
    std::printf("resident KiB, a sample a second: %s\n", trace.str().c_str());

    run.expect_ends_on_esc(x, window);
}

// Every broken or odd picture: the program runs with it, or it ends at
// start-up with 255 and a message naming the file; never a signal, never a hang.
class OddPicture : public testing::TestWithParam<picture_cases::picture_case> {};

TEST_P(OddPicture, RunsOrEndsWithItsMessage)
{
    const picture_cases::picture_case &c = GetParam();
    x_server x(24);
    toy_run run({x.env()}, [&](const scratch_dir &d) {
        fs::remove(d.file(c.file));
        if (c.what == picture_cases::bytes)
            write_file(d.file(c.file), c.content);
        else if (c.what == picture_cases::directory)
            fs::create_directory(d.file(c.file));
    });
    if (!c.runs) {
        run.expect_start_up_failure("bin/message.txt", std::string("cannot load the picture \"") + c.file + "\"");
        return;
    }
    std::string window = find_window(x, 30);
    ASSERT_NE(window, "") << run.why_no_window();
    settle_pointer(x, window);
    move_pointer(x, window, 300, 240);
    hold_button(x);  // in flight too, the odd picture must hold
    sleep_for(0.5);
    run.expect_ends_on_esc(x, window);
}

INSTANTIATE_TEST_SUITE_P(Cases, OddPicture, testing::ValuesIn(picture_cases::all(BALLTOY_DATA_DIR)),
                         [](const testing::TestParamInfo<picture_cases::picture_case> &i) {
                             return std::string(i.param.name);
                         });

}  // namespace
