// The whole program in a real window on a private X server, as built for
// X11, for Windows (under Wine) and for arm64 (under the emulator): what it
// shows, how it follows the pointer, how it ends, and how it fails at start-up.
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ball.h"
#include "desktop.h"
#include "picture_cases.h"
#include "toy_window.h"
#include "x_window.h"

namespace {

namespace fs = std::filesystem;

// Which build runs, at which depth of the X display.
struct window_case {
    build kind;
    int depth;
};

std::string case_name(const testing::TestParamInfo<window_case> &i)
{
    return "depth" + std::to_string(i.param.depth);
}

const char *build_name(build kind)
{
    switch (kind) {
    case build::x11: return "X11";
    case build::windows: return "Windows";
    case build::arm64: return "arm64";
    }
    return "?";
}

void PrintTo(const window_case &c, std::ostream *out)
{
    *out << build_name(c.kind) << " build, display depth " << c.depth;
}

class Window : public testing::TestWithParam<window_case> {};

TEST_P(Window, ShowsTheFrameAndTheSpeedTowardThePointerUntilEsc)
{
    const int x_depth = GetParam().depth;
    toy_pictures pictures(x_depth);
    BITMAP *frame = pictures.frame, *sprite = pictures.sprite;
    ASSERT_TRUE(frame && sprite);

    x_server x(x_depth, with_window_manager(GetParam().kind));
    toy_run run(GetParam().kind, {x.env()});
    std::string window = run.find_window(x, 30);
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
    const int x_depth = GetParam().depth;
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

    x_server x(x_depth, with_window_manager(GetParam().kind));
    toy_run run(GetParam().kind, {x.env()});
    std::string window = run.find_window(x, 30);
    ASSERT_NE(window, "") << run.why_no_window();
    ASSERT_EQ(show_aimed(x, window, pictures, aim_x, aim_y, run.dir), 0) << "the aimed ball was not shown";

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

INSTANTIATE_TEST_SUITE_P(X11, Window, testing::Values(window_case{build::x11, 24}, window_case{build::x11, 16}),
                         case_name);
INSTANTIATE_TEST_SUITE_P(Windows, Window,
                         testing::Values(window_case{build::windows, 24}, window_case{build::windows, 16}), case_name);
INSTANTIATE_TEST_SUITE_P(Arm64, Window, testing::Values(window_case{build::arm64, 24}, window_case{build::arm64, 16}),
                         case_name);

// The window's close button: the request a window manager sends, while the
// ball waits and while it flies, ends the program as Esc does, with 0.
struct close_case {
    build kind;
    bool openbox;  // through a real window manager's close (wmctrl -c), or sent as one would
    bool flying;
};

void PrintTo(const close_case &c, std::ostream *out)
{
    *out << build_name(c.kind) << " build, "
         << (c.openbox ? "closed by openbox" : "sent WM_DELETE_WINDOW") << (c.flying ? ", flying" : ", waiting");
}

std::string close_case_name(const testing::TestParamInfo<close_case> &i)
{
    return std::string(i.param.openbox ? "Openbox" : "NoWindowManager") + (i.param.flying ? "Flying" : "Waiting");
}

class CloseButton : public testing::TestWithParam<close_case> {};

TEST_P(CloseButton, EndsTheProgramAsEscDoes)
{
    const close_case &c = GetParam();
    toy_pictures pictures(24);
    ASSERT_TRUE(pictures.frame && pictures.sprite);
    x_server x(24, c.openbox);
    toy_run run(c.kind, {x.env()});
    std::string window = run.find_window(x, 30);
    ASSERT_NE(window, "") << run.why_no_window();
    const int aim_x = 300, aim_y = 240;
    ASSERT_EQ(show_aimed(x, window, pictures, aim_x, aim_y, run.dir), 0) << "the aimed ball was not shown";
    if (c.flying) {
        const std::vector<ball_state> path = flight_path(pictures.frame, aim_x, aim_y, 100000);
        hold_button(x);
        ASSERT_GE(wait_for_flight(x, window, pictures, path, run.dir, 30), 1)
            << "the ball was not seen flying; the last screenshot is kept as " << keep_screenshot(run.dir);
    }
    if (c.openbox)
        ASSERT_EQ(x.x({"wmctrl", "-i", "-c", window}).status, 0);
    else
        ASSERT_TRUE(send_close_request(x.display(), window)) << "the window does not take WM_DELETE_WINDOW";
    ASSERT_TRUE(run.toy->wait_for_exit(20)) << "the close request did not end the program";
    ASSERT_FALSE(WIFSIGNALED(run.toy->wait_status())) << "killed by signal " << WTERMSIG(run.toy->wait_status());
    EXPECT_EQ(WEXITSTATUS(run.toy->wait_status()), 0);
}

INSTANTIATE_TEST_SUITE_P(X11, CloseButton,
                         testing::Values(close_case{build::x11, false, false}, close_case{build::x11, false, true},
                                         close_case{build::x11, true, true}),
                         close_case_name);
INSTANTIATE_TEST_SUITE_P(Windows, CloseButton,
                         testing::Values(close_case{build::windows, true, false},
                                         close_case{build::windows, true, true}),
                         close_case_name);

// A click and an Esc press quicker than a pass, as xdotool sends them with
// no hold: the click releases the ball and the key ends the program, every
// time. Each run is a test of its own, so that the X11 ones run side by side.
struct quick_case {
    build kind;
    int run;
};

void PrintTo(const quick_case &c, std::ostream *out)
{
    *out << (c.kind == build::x11 ? "X11" : "Windows") << " build, run " << c.run;
}

std::string quick_case_name(const testing::TestParamInfo<quick_case> &i)
{
    return "run" + std::to_string(i.param.run);
}

std::vector<quick_case> quick_runs(build kind)
{
    std::vector<quick_case> runs;
    for (int i = 1; i <= 10; i++)
        runs.push_back({kind, i});
    return runs;
}

class QuickPress : public testing::TestWithParam<quick_case> {};

TEST_P(QuickPress, AClickReleasesTheBallAndEscEndsTheProgram)
{
    const build kind = GetParam().kind;
    toy_pictures pictures(24);
    ASSERT_TRUE(pictures.frame && pictures.sprite);
    x_server x(24, with_window_manager(kind));
    toy_run run(kind, {x.env()});
    std::string window = run.find_window(x, 30);
    ASSERT_NE(window, "") << run.why_no_window();
    const int aim_x = 300, aim_y = 240;
    ASSERT_EQ(show_aimed(x, window, pictures, aim_x, aim_y, run.dir), 0) << "the aimed ball was not shown";
    tap_button(x);
    const std::vector<ball_state> path = flight_path(pictures.frame, aim_x, aim_y, 100000);
    EXPECT_GE(wait_for_flight(x, window, pictures, path, run.dir, 20), 1)
        << "the click did not release the ball; the last screenshot is kept as " << keep_screenshot(run.dir);
    run.expect_ends_on_esc(x, window, tap_key);
}

INSTANTIATE_TEST_SUITE_P(X11, QuickPress, testing::ValuesIn(quick_runs(build::x11)), quick_case_name);
INSTANTIATE_TEST_SUITE_P(Windows, QuickPress, testing::ValuesIn(quick_runs(build::windows)), quick_case_name);

// A signal asking the program to end (a logout, Ctrl-C, a closed terminal),
// sent at a random moment: right after start-up has begun, while the ball
// waits, while it flies. It must end the program as Esc does, with 0, never
// by the signal and never hanging. The runs go side by side, each worker on
// a server of its own, the first run of each ended by Esc to measure that.
struct end_signal_case {
    int number;
    const char *name;
};

void PrintTo(const end_signal_case &c, std::ostream *out)
{
    *out << c.name;
}

std::string end_signal_name(const testing::TestParamInfo<end_signal_case> &i)
{
    return i.param.name;
}

enum class moment { start_up, aiming, flying };

std::ostream &operator<<(std::ostream &out, moment m)
{
    return out << (m == moment::start_up ? "start-up" : m == moment::aiming ? "aiming" : "flying");
}

// Whether the process blocks or catches the signal: it has taken it in hand.
bool takes_signal(pid_t pid, int signal)
{
    std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigCgt:", 0) == 0)
            if ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1)
                return true;
    return false;
}

struct signal_run {
    moment when;
    double delay;         // seconds after the moment was reached
    bool esc;             // ended by Esc instead of the signal
    std::string problem;  // "" if it ended as it must
    double seconds = 0;   // from the signal or the key to the exit
};

using steady = std::chrono::steady_clock;

double seconds_since(steady::time_point t)
{
    return std::chrono::duration<double>(steady::now() - t).count();
}

void run_to_signal(const x_server &x, int signal, signal_run &r)
{
    toy_run run(build::x11, {x.env()});
    std::string window;
    if (r.when == moment::start_up) {
        const auto start = steady::now();
        while (!takes_signal(run.toy->pid(), signal) && run.toy->running() && seconds_since(start) < 30)
            sleep_for(0.001);
    } else {
        window = run.find_window(x, 30);
        if (window.empty()) {
            r.problem = run.why_no_window();
            return;
        }
        move_pointer(x, window, 300, 240);
        if (r.when == moment::flying)
            tap_button(x);
    }
    sleep_for(r.delay);
    if (!run.toy->running()) {
        r.problem = "it ended by itself before the signal: " + run.why_no_window();
        return;
    }
    const auto sent = steady::now();
    if (r.esc)
        tap_key(x, window, "Escape");
    else
        kill(run.toy->pid(), signal);
    const bool ended = run.toy->wait_for_exit(20);
    r.seconds = seconds_since(sent);
    const int status = run.toy->wait_status();
    if (!ended)
        r.problem = "still running 20 s later";
    else if (WIFSIGNALED(status))
        r.problem = "killed by signal " + std::to_string(WTERMSIG(status));
    else if (WEXITSTATUS(status) != 0)
        r.problem = "ended with status " + std::to_string(WEXITSTATUS(status));
}

class EndSignal : public testing::TestWithParam<end_signal_case> {};

TEST_P(EndSignal, EndsTheProgramAsEscDoesAtAnyMoment)
{
    const int workers = 4, signal_runs = 51;
    std::vector<signal_run> runs;
    runs.reserve(workers + signal_runs);
    std::mt19937 pick(std::random_device{}());
    for (int i = 0; i < workers; i++)
        runs.push_back({moment::aiming, 0.3, true, ""});
    for (int i = 0; i < signal_runs; i++) {
        const moment when = static_cast<moment>(i % 3);
        const double longest = when == moment::start_up ? 0.3 : 0.6;
        runs.push_back({when, std::uniform_real_distribution<double>(0, longest)(pick), false, ""});
    }
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (int w = 0; w < workers; w++)
        threads.emplace_back([&, w] {
            try {
                x_server x(24);
                for (size_t i = w; i < runs.size(); i += workers)
                    run_to_signal(x, GetParam().number, runs[i]);
            } catch (const std::exception &e) {
                for (size_t i = w; i < runs.size(); i += workers)
                    runs[i].problem = e.what();
            }
        });
    for (std::thread &t : threads)
        t.join();

    // The signal ends the program the way Esc does, so it may take as long
    // as Esc takes beside it, on the same machine, loaded the same way, and
    // in the same build (the sanitizers' exit is slower): three times the
    // slowest Esc, and at least a second.
    double slowest_esc = 0, slowest_signal = 0;
    for (const signal_run &r : runs) {
        double &slowest = r.esc ? slowest_esc : slowest_signal;
        slowest = std::max(slowest, r.seconds);
    }
    const double bound = std::max(1.0, 3 * slowest_esc);
    for (const signal_run &r : runs) {
        EXPECT_EQ(r.problem, "") << (r.esc ? "Esc" : GetParam().name) << " " << r.delay << " s into " << r.when;
        EXPECT_LE(r.seconds, bound) << (r.esc ? "Esc" : GetParam().name) << " " << r.delay << " s into "
                                    << r.when << " took that long to end the program";
    }
    std::printf("%s: %d runs, slowest exit %.3f s after the signal, %.3f s after Esc\n", GetParam().name,
                signal_runs, slowest_signal, slowest_esc);
}

INSTANTIATE_TEST_SUITE_P(X11, EndSignal,
                         testing::Values(end_signal_case{SIGTERM, "SIGTERM"}, end_signal_case{SIGINT, "SIGINT"},
                                         end_signal_case{SIGHUP, "SIGHUP"}),
                         end_signal_name);

// A signal ignored by whoever started the program (nohup, a shell's
// background job) stays ignored: the program goes on, and Esc still ends it.
TEST(EndSignal, IgnoredAtTheStartStaysIgnored)
{
    x_server x(24);
    toy_place place;
    place.prepare = [](const std::string &folder, const std::string &) {
        fs::rename(folder + "/balltoy", folder + "/balltoy.bin");
        write_file(folder + "/balltoy", "#!/bin/sh\ntrap '' HUP\nexec \"$(dirname \"$0\")/balltoy.bin\"\n", true);
    };
    toy_run run(build::x11, {x.env()}, place);
    std::string window = run.find_window(x, 30);
    ASSERT_NE(window, "") << run.why_no_window();
    kill(run.toy->pid(), SIGHUP);
    sleep_for(0.5);
    ASSERT_TRUE(run.toy->running()) << "SIGHUP ended it: " << run.toy->wait_status();
    run.expect_ends_on_esc(x, window, tap_key);
}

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

// ARGB values without their alpha.
std::vector<uint32_t> rgb(std::vector<uint32_t> argb)
{
    for (uint32_t &pixel : argb)
        pixel &= 0xffffff;
    return argb;
}

class WindowIcon : public testing::TestWithParam<window_case> {};

TEST_P(WindowIcon, IsTheProgramsIcon)
{
    x_server x(GetParam().depth, with_window_manager(GetParam().kind));
    toy_pictures pictures(GetParam().depth);
    ASSERT_TRUE(pictures.frame && pictures.sprite);
    toy_run run(GetParam().kind, {x.env()});
    std::string window = run.find_window(x, 30);
    ASSERT_NE(window, "") << run.why_no_window();
    int w, h, want_w, want_h;
    // X11: the library's WM_HINTS pixmap; Windows: Wine shows the window's icon as _NET_WM_ICON.
    std::vector<uint32_t> shown = GetParam().kind == build::x11 ? window_icon(x.display(), window, w, h)
                                                                : rgb(net_wm_icon(x.display(), window, w, h));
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
    // Esc once the program reads its input, which the aimed ball shows.
    EXPECT_EQ(show_aimed(x, window, pictures, 300, 240, run.dir), 0) << "the aimed ball was not shown";
    run.expect_ends_on_esc(x, window);
}

INSTANTIATE_TEST_SUITE_P(X11, WindowIcon, testing::Values(window_case{build::x11, 24}), case_name);
INSTANTIATE_TEST_SUITE_P(Windows, WindowIcon, testing::Values(window_case{build::windows, 24}), case_name);

// The properties current desktops read, beside the library's own: on a
// 16-bit display too, where the library's icon pixmap loses colours and the
// ARGB icon must not.
TEST(WindowDescription, GivesItsNameIconProcessAndMachine)
{
    x_server x(16, false);
    toy_run run(build::x11, {x.env()});
    const std::string window = run.find_window(x, 30);
    ASSERT_NE(window, "") << run.why_no_window();
    // The window is there while the library sets the mode; the program
    // describes it once the mode is set, before its first frame.
    ASSERT_TRUE(wait_for_first_frame(x, window)) << "the window shows no frame";

    // The library names the window after the program's file.
    std::string type;
    EXPECT_EQ(text_property(x.display(), window, "WM_NAME", type), "balltoy");
    EXPECT_EQ(text_property(x.display(), window, "_NET_WM_NAME", type), "balltoy");
    EXPECT_EQ(type, "UTF8_STRING");

    int w, h, want_w, want_h;
    const std::vector<uint32_t> icon = net_wm_icon(x.display(), window, w, h);
    const std::vector<uint32_t> want = xpm_pixels(balltoy_icon_xpm, want_w, want_h);
    ASSERT_EQ(w, want_w);
    ASSERT_EQ(h, want_h);
    ASSERT_EQ(icon.size(), want.size());
    long differ = 0;
    for (size_t i = 0; i < want.size(); i++)
        differ += icon[i] != (0xff000000 | want[i]);  // every pixel of the icon is opaque
    EXPECT_EQ(differ, 0) << "_NET_WM_ICON differs from the program's icon in " << differ << " pixels";

    EXPECT_EQ(cardinal_property(x.display(), window, "_NET_WM_PID"), run.toy->pid());
    std::array<char, 256> host{};
    ASSERT_EQ(gethostname(host.data(), host.size() - 1), 0);
    EXPECT_EQ(text_property(x.display(), window, "WM_CLIENT_MACHINE", type), host.data());
    EXPECT_EQ(type, "STRING");
    run.expect_ends_on_esc(x, window);
}

// The Debian package as the install test unpacked it (a scratch root with
// usr/ in it), and the install test's `cmake --install --prefix`.
const std::string package_root = BALLTOY_PACKAGE_ROOT;
const std::string install_prefix = BALLTOY_INSTALL_PREFIX;

// A key's value in a desktop entry; "" if the entry has no such key.
std::string entry_value(const std::string &entry, const std::string &key)
{
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return "";
}

// Started as its desktop entry starts it (in a folder of the launcher's, here
// an empty one), the packaged program opens a window a dock can tie to the
// entry, and ends on Esc with 0.
TEST(Package, RunsAsItsDesktopEntryStartsIt)
{
    const std::string entry = read_file(package_root + "/usr/share/applications/balltoy.desktop");
    const std::string exec = entry_value(entry, "Exec"), wm_class = entry_value(entry, "StartupWMClass");
    ASSERT_TRUE(!exec.empty() && !wm_class.empty()) << entry;
    x_server x(24);
    toy_pictures pictures(24);
    ASSERT_TRUE(pictures.frame && pictures.sprite);
    scratch_dir start;
    toy_run run({x.env()}, package_root + exec, start.path());
    std::string window = run.find_window(x, 30);
    ASSERT_NE(window, "") << run.why_no_window();
    // WM_CLASS(STRING) = "instance", "class": docks match the entry's class against either.
    const std::string classes = x.x({"xprop", "-id", window, "WM_CLASS"}).output;
    EXPECT_NE(classes.find("\"" + wm_class + "\""), std::string::npos) << classes;
    // It found its installed pictures: the aimed ball shows them.
    EXPECT_EQ(show_aimed(x, window, pictures, 300, 240, run.dir), 0) << "the aimed ball was not shown";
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

// Where the program finds its pictures when started outside its own folder:
// the working directory's first, then its own.
// The arm64 package is the one installed on this machine with dpkg (its tests' fixture).
enum class program_copy { x11_build, windows_build, package, prefix, arm64_package };
enum class start_with { nothing, own_frame, broken_frame };

struct search_case {
    const char *name;
    program_copy which;
    start_with start;
    const char *folder_name;  // a build's folder: "" for its usual name
};

void PrintTo(const search_case &c, std::ostream *out)
{
    *out << c.name;
}

std::string search_case_name(const testing::TestParamInfo<search_case> &i)
{
    return i.param.name;
}

// The installed program, as its desktop entry names it.
std::string installed_program(program_copy which)
{
    if (which == program_copy::arm64_package)
        return entry_value(read_file("/usr/share/applications/balltoy.desktop"), "Exec");
    const std::string root = which == program_copy::package ? package_root + "/usr" : install_prefix;
    const std::string exec = entry_value(read_file(root + "/share/applications/balltoy.desktop"), "Exec");
    return which == program_copy::package ? package_root + exec : exec;
}

// A frame picture of the user's own: the toy's with a wall added.
BITMAP *own_frame_picture(BITMAP *frame)
{
    BITMAP *b = create_bitmap(frame->w, frame->h);
    blit(frame, b, 0, 0, 0, 0, frame->w, frame->h);
    rectfill(b, 200, 60, 279, 109, makecol(0, 0, 0));
    return b;
}

class PictureSearch : public testing::TestWithParam<search_case> {};

TEST_P(PictureSearch, TakesTheWorkingDirectorysFirstThenItsOwn)
{
    const search_case &c = GetParam();
    const bool a_build = c.which == program_copy::x11_build || c.which == program_copy::windows_build;
    const build kind = c.which == program_copy::windows_build ? build::windows : build::x11;
    x_server x(24, with_window_manager(kind));
    toy_pictures pictures(24);
    ASSERT_TRUE(pictures.frame && pictures.sprite);
    BITMAP *own_frame = own_frame_picture(pictures.frame);
    auto fill = [&](const std::string &start) {
        const std::string frame = start + "/ramka.bmp";
        if (c.start == start_with::own_frame)
            ASSERT_EQ(save_bmp(frame.c_str(), own_frame, nullptr), 0);
        else if (c.start == start_with::broken_frame)
            write_file(frame, "not a picture, whatever its name says\n");
    };
    scratch_dir start;
    std::unique_ptr<toy_run> run;
    if (a_build) {
        toy_place place;
        place.folder_name = c.folder_name;
        place.elsewhere = true;
        place.prepare = [&](const std::string &, const std::string &start) { fill(start); };
        run = std::make_unique<toy_run>(kind, std::vector<std::string>{x.env()}, place);
    } else {
        fill(start.path());
        run = std::make_unique<toy_run>(std::vector<std::string>{x.env()}, installed_program(c.which), start.path(),
                                        c.which == program_copy::arm64_package ? build::arm64 : build::x11);
    }
    if (c.start == start_with::broken_frame) {
        // Refused, not swapped for the program's own: the user put it there.
        run->expect_start_up_failure(&x, "cannot load the picture \"ramka.bmp\" from the working directory");
    } else {
        std::string window = run->find_window(x, 30);
        ASSERT_NE(window, "") << run->why_no_window();
        BITMAP *frame = c.start == start_with::own_frame ? own_frame : pictures.frame;
        EXPECT_EQ(show_aimed(x, window, frame, pictures.sprite, 300, 240, run->dir), 0)
            << "the frame shown is not the expected one; the last screenshot is kept as "
            << keep_screenshot(run->dir);
        run->expect_ends_on_esc(x, window);
    }
    destroy_bitmap(own_frame);
}

INSTANTIATE_TEST_SUITE_P(X11, PictureSearch, testing::Values(
    search_case{"BuildFolder", program_copy::x11_build, start_with::nothing, ""},
    search_case{"FolderNamedInAnyLanguage", program_copy::x11_build, start_with::nothing, "zo\u00eb \u0142\u00f3d\u017a"},
    search_case{"OwnFrame", program_copy::x11_build, start_with::own_frame, ""},
    search_case{"BrokenFrame", program_copy::x11_build, start_with::broken_frame, ""}), search_case_name);
INSTANTIATE_TEST_SUITE_P(Windows, PictureSearch, testing::Values(
    search_case{"ZipFolder", program_copy::windows_build, start_with::nothing, ""},
    search_case{"FolderNamedInAnyLanguage", program_copy::windows_build, start_with::nothing, "zo\u00eb"},
    search_case{"OwnFrame", program_copy::windows_build, start_with::own_frame, ""},
    search_case{"BrokenFrame", program_copy::windows_build, start_with::broken_frame, ""}), search_case_name);
INSTANTIATE_TEST_SUITE_P(Package, PictureSearch, testing::Values(
    search_case{"Installed", program_copy::package, start_with::nothing, ""},
    search_case{"InstalledOwnFrame", program_copy::package, start_with::own_frame, ""},
    search_case{"InstalledBrokenFrame", program_copy::package, start_with::broken_frame, ""},
    search_case{"AnyPrefix", program_copy::prefix, start_with::nothing, ""},
    search_case{"AnyPrefixOwnFrame", program_copy::prefix, start_with::own_frame, ""}), search_case_name);
INSTANTIATE_TEST_SUITE_P(Arm64Package, PictureSearch, testing::Values(
    search_case{"Installed", program_copy::arm64_package, start_with::nothing, ""}), search_case_name);

// A picture found nowhere: the message names every place looked in.
TEST(StartUp, AMissingPictureNamesThePlacesLookedIn)
{
    x_server x(24);
    toy_place place;
    place.elsewhere = true;
    place.prepare = [](const std::string &folder, const std::string &) { fs::remove(folder + "/ramka.bmp"); };
    toy_run run(build::x11, {x.env()}, place);
    const std::string share = (fs::path(run.folder) / BALLTOY_DATA_FROM_PROGRAM).lexically_normal().string();
    run.expect_start_up_failure(&x, "cannot find the picture \"ramka.bmp\" in the working directory, in \"" +
                                        run.folder + "\" or in \"" + share + "\"");
}

TEST(StartUp, WithNoDisplayReachableSaysSoAndEnds)
{
    // A display number no server has: its socket does not exist. The line
    // goes to standard error, where a terminal or a log keeps errors.
    toy_run run(build::x11, {"DISPLAY=:29999"});
    run.expect_start_up_failure(nullptr, "balltoy: cannot start the graphics library (no display reachable?)\n");
}

// The Windows build's library draws text, a flood fill and sprites into
// bitmaps above 4 GiB as it does below (tests/high_memory_probe_windows.cpp).
TEST(WindowsLibrary, DrawsIntoBitmapsAbove4GiB)
{
    x_server x(24);  // no window, but Wine's desktop process wants a display
    scratch_dir dir;
    process probe({"wine", BALLTOY_WINDOWS_PROBE}, {x.env(), "WINEDEBUG=-all"}, "", dir.file("out.txt"));
    ASSERT_TRUE(probe.wait_for_exit(60)) << "still running after a minute";
    const std::string out = read_file(dir.file("out.txt"));
    ASSERT_TRUE(WIFEXITED(probe.wait_status())) << out;
    // 2: no memory above 4 GiB to test with; 3: the pixels differ; 5: Wine's status for a crash.
    EXPECT_EQ(WEXITSTATUS(probe.wait_status()), 0) << out;
    EXPECT_NE(out.find("depth 32: pixels at"), std::string::npos) << out;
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
    toy_run run(build::x11, {x.env()});
    std::string window = run.find_window(x, 30);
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
struct odd_picture_case {
    window_case where;
    picture_cases::picture_case picture;
};

void PrintTo(const odd_picture_case &c, std::ostream *out)
{
    PrintTo(c.where, out);
    *out << ", " << c.picture.name;
}

class OddPicture : public testing::TestWithParam<odd_picture_case> {};

TEST_P(OddPicture, RunsOrEndsWithItsMessage)
{
    const picture_cases::picture_case &c = GetParam().picture;
    x_server x(GetParam().where.depth, with_window_manager(GetParam().where.kind));
    toy_place place;
    place.prepare = [&](const std::string &folder, const std::string &) {
        const fs::path file = fs::path(folder) / c.file;
        fs::remove(file);
        if (c.what == picture_cases::bytes)
            write_file(file, c.content);
        else if (c.what == picture_cases::directory)
            fs::create_directory(file);
    };
    toy_run run(GetParam().where.kind, {x.env()}, place);
    if (!c.runs) {
        // A missing picture is looked for elsewhere; one that is there but refused is not.
        run.expect_start_up_failure(&x, c.what == picture_cases::missing
                                            ? std::string("cannot find the picture \"") + c.file + "\" in the working directory"
                                            : std::string("cannot load the picture \"") + c.file + "\" from the working directory");
        return;
    }
    std::string window = run.find_window(x, 30);
    ASSERT_NE(window, "") << run.why_no_window();
    settle_pointer(x, window);
    move_pointer(x, window, 300, 240);
    hold_button(x);  // in flight too, the odd picture must hold
    sleep_for(0.5);
    run.expect_ends_on_esc(x, window);
}

// Every case on X11; on Windows a missing frame and a broken sprite, at
// both depths; on arm64, whose loading the emulated logic tests cover, the
// broken sprite.
std::vector<odd_picture_case> odd_pictures(build kind)
{
    std::vector<odd_picture_case> cases;
    for (const picture_cases::picture_case &c : picture_cases::all(BALLTOY_DATA_DIR)) {
        const std::string name = c.name;
        if (kind == build::x11 || (kind == build::arm64 && name == "sprite_not_a_bmp"))
            cases.push_back({{kind, 24}, c});
        else if (kind == build::windows && (name == "frame_missing" || name == "sprite_not_a_bmp"))
            for (int depth : {24, 16})
                cases.push_back({{kind, depth}, c});
    }
    return cases;
}

std::string odd_picture_name(const testing::TestParamInfo<odd_picture_case> &i)
{
    const std::string name = i.param.picture.name;
    return i.param.where.kind != build::windows ? name : name + "_depth" + std::to_string(i.param.where.depth);
}

INSTANTIATE_TEST_SUITE_P(X11, OddPicture, testing::ValuesIn(odd_pictures(build::x11)), odd_picture_name);
INSTANTIATE_TEST_SUITE_P(Windows, OddPicture, testing::ValuesIn(odd_pictures(build::windows)), odd_picture_name);
INSTANTIATE_TEST_SUITE_P(Arm64, OddPicture, testing::ValuesIn(odd_pictures(build::arm64)), odd_picture_name);

}  // namespace
