// The bodies of the whole-program suites of program_suites.h.
#include "program_suites.h"

#include <allegro.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "ball.h"
#include "desktop.h"
#include "x_window.h"

// Each test program instantiates these for its own builds only.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Window);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WindowIcon);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CloseButton);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(QuickPress);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PictureSearch);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(OddPicture);

namespace fs = std::filesystem;

// A const at namespace scope is private to its file unless an extern declaration comes first. The
// header's two declarations, included above, are what let other files link to these strings. Their
// values are macros that the build has to define.
const std::string package_root = BALLTOY_PACKAGE_ROOT;
const std::string install_prefix = BALLTOY_INSTALL_PREFIX;

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a build added
// without a name here. The "?" after it is for a value outside the enumerators.
const char *build_name(build kind)
{
    switch (kind) {
    case build::x11: return "X11";
    case build::windows: return "Windows";
    case build::arm64: return "arm64";
    case build::armhf: return "armhf";
    }
    return "?";
}

// ARGB values without their alpha.
std::vector<uint32_t> rgb(std::vector<uint32_t> argb)
{
    // The vector came in by value, so this masks a copy and the caller's pixels stay as they were.
    // 0xff336699 becomes 0x336699, the form program_icon gives, so the two compare directly.
    for (uint32_t &pixel : argb)
        pixel &= 0xffffff;
    return argb;
}

// The build a copy of the program is of.
build program_build(program_copy which)
{
    // The default stands for x11_build, package and prefix. A new copy of another build needs a
    // case of its own, or it is run as an X11 one.
    switch (which) {
    case program_copy::windows_build:
    case program_copy::windows_installed: return build::windows;
    case program_copy::arm64_package: return build::arm64;
    case program_copy::armhf_package: return build::armhf;
    default: return build::x11;
    }
}

// The installed program, as its desktop entry names it, or where the
// Windows installer puts it for the user (their %LOCALAPPDATA%\Programs).
std::string installed_program(program_copy which)
{
    if (which == program_copy::windows_installed) {
        const char *prefix = std::getenv("WINEPREFIX");
        const passwd *user = getpwuid(getuid());
        // Both pointers are checked before they are used: building a std::string from a null
        // pointer is undefined, and a throw here names the cause.
        if (!prefix || !user)
            throw std::runtime_error("no Wine prefix in the environment, or no user name");
        return std::string(prefix) + "/drive_c/users/" + user->pw_name + "/AppData/Local/Programs/Ball toy/balltoy.exe";
    }
    // The ARM packages are installed on this machine itself, so the entry is read from /usr and
    // its Exec path is used unchanged.
    if (program_build(which) != build::x11)
        return entry_value(read_file("/usr/share/applications/balltoy.desktop"), "Exec");
    // The Debian package is merely unpacked, so its Exec path is written for a root it is not at,
    // and package_root goes in front: /usr/x becomes package_root/usr/x. The two are joined
    // without a separator. For the prefix install the Exec value is used as it stands.
    const std::string root = which == program_copy::package ? package_root + "/usr" : install_prefix;
    const std::string exec = entry_value(read_file(root + "/share/applications/balltoy.desktop"), "Exec");
    return which == program_copy::package ? package_root + exec : exec;
}

// A frame picture of the user's own: the toy's with a wall added.
BITMAP *own_frame_picture(BITMAP *frame)
{
    // create_bitmap and makecol both go by Allegro's current colour depth, so this must be called
    // while the depth the frame was loaded at is still set. The caller owns the result and
    // destroys it. rectfill includes both corners, so the wall is 80 x 50 pixels.
    BITMAP *b = create_bitmap(frame->w, frame->h);
    blit(frame, b, 0, 0, 0, 0, frame->w, frame->h);
    rectfill(b, 200, 60, 279, 109, makecol(0, 0, 0));
    return b;
}

}  // namespace

#include "balltoy_icon.xpm"

namespace {

// The icon's pixels as 0xRRGGBB, decoded from its XPM data (two characters a colour).
std::vector<uint32_t> xpm_pixels(const char *const *xpm, int &w, int &h)
{
    int colours = 0, chars = 0;
    std::sscanf(xpm[0], "%d %d %d %d", &w, &h, &colours, &chars);
    std::map<std::string, uint32_t> colour_of;
    // String 0 holds the sizes, strings 1 to `colours` the palette, and the pixel rows follow,
    // which is why row y is string 1 + colours + y. A palette line "ab c #FF8000" stores 0xff8000
    // under "ab".
    for (int i = 1; i <= colours; i++) {
        std::string line = xpm[i];
        colour_of[line.substr(0, 2)] = static_cast<uint32_t>(std::stoul(line.substr(line.find('#') + 1), nullptr, 16));
    }
    std::vector<uint32_t> pixels;
    for (int y = 0; y < h; y++) {
        std::string row = xpm[1 + colours + y];
        // Pixel x is the two characters from 2 * x on, so pixel 3 is characters 6 and 7. at()
        // throws for a pair the palette lacks, where operator[] would quietly add it as black.
        for (int x = 0; x < w; x++)
            pixels.push_back(colour_of.at(row.substr(2 * static_cast<size_t>(x), 2)));
    }
    return pixels;
}

}  // namespace

std::vector<uint32_t> program_icon(int &w, int &h)
{
    return xpm_pixels(balltoy_icon_xpm, w, h);
}

std::string entry_value(const std::string &entry, const std::string &key)
{
    // The search is tied to the start of the line, so looking for "Exec" passes over
    // "TryExec=...". The first match in the text wins, whichever group of the entry it stands in.
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return "";
}

// gtest wants parameter names to be unique within an instantiation. The build is not part of this
// name, so one instantiation cannot hold two builds at the same depth.
std::string case_name(const testing::TestParamInfo<window_case> &i)
{
    return "depth" + std::to_string(i.param.depth);
}

// gtest finds PrintTo by the type of its argument and uses it to describe the parameter in its
// output, in place of the raw bytes of the struct.
void PrintTo(const window_case &c, std::ostream *out)
{
    *out << build_name(c.kind) << " build, display depth " << c.depth;
}

void expect_aims_shown(const x_display &x, const std::string &window, toy_run &run, const toy_pictures &pictures)
{
    // The pattern spans two lines of xwininfo's output, line break and indent included, so width
    // and height are checked together.
    EXPECT_NE(x.x({"xwininfo", "-id", window}).output.find("Width: 480\n  Height: 480"), std::string::npos);

    settle_pointer(x, window);

    // The last one is on the ball's own pixel: the speed stays as it was.
    const int pointer[][2] = {{300, 240}, {100, 100}, {200, 220}, {140, 300}, {139, 300}, {140, 160}};
    // The state lives outside the loop because speed carries over: for the last position, (140,
    // 160), the expected frame still has the speed set for (139, 300).
    ball_state s;
    for (const auto &p : pointer) {
        move_pointer(x, window, p[0], p[1]);
        s.target_x = static_cast<float>(p[0]);
        s.target_y = static_cast<float>(p[1]);
        speed_rule(s);
        BITMAP *want = expected_frame(pictures.frame_image, pictures.ball_sprite, s);
        // This check is not fatal, so the remaining positions are still tried and the expected
        // bitmap is still destroyed. What is streamed after it, keep_screenshot included, is
        // evaluated on failure alone.
        EXPECT_EQ(wait_for_picture(x, window, want, run.dir), 0)
            << "pointer at (" << p[0] << ", " << p[1] << "): pixels differ from the expected frame; "
            << "the last screenshot is kept as " << keep_screenshot(run.dir);
        destroy_bitmap(want);
    }
}

void expect_flight_on_path(const x_display &x, const std::string &window, toy_run &run, const toy_pictures &pictures)
{
    BITMAP *frame = pictures.frame_image, *sprite = pictures.ball_sprite;
    const int aim_x = 300, aim_y = 240;
    const std::vector<ball_state> path = flight_path(frame, aim_x, aim_y, 200000);
    // The comparison starts with steps 1 and 2, so a difference between steps 0 and 1 is not
    // counted as a turn.
    std::vector<size_t> turns;  // where the speed changes
    for (size_t i = 2; i < path.size(); i++)
        if (path[i].speed_x != path[i - 1].speed_x || path[i].speed_y != path[i - 1].speed_y)
            turns.push_back(i);
    // The loop below reads turns[2], so too short a list has to stop the check here. Five leaves
    // two more turns after the one that the second click waits for.
    ASSERT_GE(turns.size(), 5u) << "this aim should bounce the ball around the frame";
    // The path was computed for this aim, so the window has to show the aim before the button is
    // pressed, or the ball could leave at another speed.
    ASSERT_EQ(show_aimed(x, window, pictures, aim_x, aim_y, run.dir), 0) << "the aimed ball was not shown";

    // Each screenshot must be a frame of the path, later than the one before,
    // until the ball is seen past its third turn; then a second click, after
    // which it must go on along the same path.
    hold_button(x);
    long seen = 0;
    // -1 means that the second click has not been made. The click sets it to 0, and from then on
    // each screenshot found on the path adds one, until five have been seen.
    int shots_after_second_click = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (shots_after_second_click < 5 && std::chrono::steady_clock::now() < deadline) {
        BITMAP *shot = screenshot(x, window, run.dir.path());
        ASSERT_NE(shot, nullptr);
        // The search starts from the last step seen. If one screenshot matches step 120, the next
        // is looked for from 120 on, so a ball jumping back to an earlier part of the path is not
        // accepted. The bitmap is destroyed before the result is asserted, since a failed ASSERT
        // returns at once.
        long at = find_on_path(shot, frame, sprite, path, static_cast<size_t>(seen));
        destroy_bitmap(shot);
        ASSERT_GE(at, 0) << "the window shows a frame that is not on the path after step " << seen
                         << "; it is kept as " << keep_screenshot(run.dir);
        seen = at;
        // The screenshot that sets off the second click is not itself counted. If the third turn
        // is at step 400, a sighting at 400 is not enough, while one at 401 brings the click.
        if (shots_after_second_click >= 0)
            shots_after_second_click++;
        else if (static_cast<size_t>(seen) > turns[2]) {
            hold_button(x);
            shots_after_second_click = 0;
        }
    }
    // The loop also ends when its 60 seconds run out, and this check is what tells that from
    // success.
    ASSERT_GE(shots_after_second_click, 5) << "the ball was last seen at step " << seen;
    EXPECT_GT(static_cast<size_t>(seen), turns[2]);
}

void expect_quick_presses_count(const x_display &x, const std::string &window, toy_run &run,
                                const toy_pictures &pictures)
{
    const int aim_x = 300, aim_y = 240;
    ASSERT_EQ(show_aimed(x, window, pictures, aim_x, aim_y, run.dir), 0) << "the aimed ball was not shown";
    tap_button(x);
    const std::vector<ball_state> path = flight_path(pictures.frame_image, aim_x, aim_y, 100000);
    EXPECT_GE(wait_for_flight(x, window, pictures, path, run.dir, 20), 1)
        << "the click did not release the ball; the last screenshot is kept as " << keep_screenshot(run.dir);
    // tap_key replaces the usual way of pressing Esc here, so the key is as brief as the click
    // was. The other suites leave this argument out.
    run.expect_ends_on_esc(x, window, tap_key);
}

namespace {

// The toy of a build started on a private X server of the given depth, its
// pictures loaded at that depth, and its window.
struct toy_on_x {
    // The order of these fields matters. They are initialised from top to bottom: the server must
    // be up before the run is given its environment, and the run must exist before its window is
    // looked for. They are destroyed in reverse, so the run goes while its server is still there.
    toy_pictures pictures;
    x_server x;
    toy_run run;
    std::string window;

    toy_on_x(build kind, int depth)
        : pictures(pictures_at_depth(depth)), x(depth, with_window_manager(kind)), run(kind, {x.env()}),
          window(run.find_window(x, 30))
    {
    }
    // gtest's fatal assertions return from the function they are in and cannot be used in a
    // constructor, so the constructor's failures are reported here. A test has to assert this
    // before it uses `window`, which may be empty.
    testing::AssertionResult started()
    {
        if (!pictures.loaded())
            return testing::AssertionFailure() << "the pictures did not load";
        if (window.empty())
            return testing::AssertionFailure() << run.why_no_window();
        return testing::AssertionSuccess();
    }
};

}  // namespace

TEST_P(Window, ShowsTheFrameAndTheSpeedTowardThePointerUntilEsc)
{
    toy_on_x t(GetParam().kind, GetParam().depth);
    ASSERT_TRUE(t.started());
    expect_aims_shown(t.x, t.window, t.run, t.pictures);
    t.run.expect_ends_on_esc(t.x, t.window);
}

TEST_P(Window, AClickReleasesTheBallAlongTheComputedPathUntilEsc)
{
    toy_on_x t(GetParam().kind, GetParam().depth);
    ASSERT_TRUE(t.started());
    // A fatal failure inside the helper returns from the helper alone. The wrapper makes it end
    // the test too, in place of going on to wait for Esc to work.
    ASSERT_NO_FATAL_FAILURE(expect_flight_on_path(t.x, t.window, t.run, t.pictures));
    t.run.expect_ends_on_esc(t.x, t.window);
}

void PrintTo(const close_case &c, std::ostream *out)
{
    *out << build_name(c.kind) << " build, "
         << (c.openbox ? "closed by openbox" : "sent WM_DELETE_WINDOW") << (c.flying ? ", flying" : ", waiting");
}

std::string close_case_name(const testing::TestParamInfo<close_case> &i)
{
    return std::string(i.param.openbox ? "Openbox" : "NoWindowManager") + (i.param.flying ? "Flying" : "Waiting");
}

TEST_P(CloseButton, EndsTheProgramAsEscDoes)
{
    const close_case &c = GetParam();
    toy_pictures pictures(pictures_at_depth(24));
    ASSERT_TRUE(pictures.loaded());
    // The case decides whether a window manager runs, not the build, which is why toy_on_x is not
    // used here.
    x_server x(24, c.openbox);
    toy_run run(c.kind, {x.env()});
    std::string window = run.find_window(x, 30);
    ASSERT_NE(window, "") << run.why_no_window();
    const int aim_x = 300, aim_y = 240;
    ASSERT_EQ(show_aimed(x, window, pictures, aim_x, aim_y, run.dir), 0) << "the aimed ball was not shown";
    if (c.flying) {
        const std::vector<ball_state> path = flight_path(pictures.frame_image, aim_x, aim_y, 100000);
        hold_button(x);
        // The request is sent once the ball has been seen at step 1 or later. Without this wait a
        // "flying" case could close a toy that is still waiting.
        ASSERT_GE(wait_for_flight(x, window, pictures, path, run.dir, 30), 1)
            << "the ball was not seen flying; the last screenshot is kept as " << keep_screenshot(run.dir);
    }
    // wmctrl -c asks the window manager to close the window, so it needs one to be running; -i
    // makes it take the window as a numeric id. Without a manager the message goes to the window
    // directly.
    if (c.openbox)
        ASSERT_EQ(x.x({"wmctrl", "-i", "-c", window}).status, 0);
    else
        ASSERT_TRUE(send_close_request(x.display(), window)) << "the window does not take WM_DELETE_WINDOW";
    run.expect_ended_by("the close request");
}

void PrintTo(const quick_case &c, std::ostream *out)
{
    *out << (c.kind == build::x11 ? "X11" : "Windows") << " build, run " << c.run;
}

std::string quick_case_name(const testing::TestParamInfo<quick_case> &i)
{
    return "run" + std::to_string(i.param.run);
}

// The number goes into the test's name and description and changes nothing in what the test does;
// it makes ten distinct tests of the same steps.
std::vector<quick_case> quick_runs(build kind)
{
    std::vector<quick_case> runs;
    for (int i = 1; i <= 10; i++)
        runs.push_back({kind, i});
    return runs;
}

TEST_P(QuickPress, AClickReleasesTheBallAndEscEndsTheProgram)
{
    toy_on_x t(GetParam().kind, 24);
    ASSERT_TRUE(t.started());
    expect_quick_presses_count(t.x, t.window, t.run, t.pictures);
}

TEST_P(WindowIcon, IsTheProgramsIcon)
{
    x_server x(GetParam().depth, with_window_manager(GetParam().kind));
    toy_pictures pictures(pictures_at_depth(GetParam().depth));
    ASSERT_TRUE(pictures.loaded());
    toy_run run(GetParam().kind, {x.env()});
    std::string window = run.find_window(x, 30);
    ASSERT_NE(window, "") << run.why_no_window();
    // The Windows build's window first has the library's icon, until the
    // program replaces it once the mode is set; the aimed ball is drawn only
    // after that (the mouse is installed later), and then Esc is read too.
    ASSERT_EQ(show_aimed(x, window, pictures, 300, 240, run.dir), 0) << "the aimed ball was not shown";
    int w, h, want_w, want_h;
    // X11: the library's WM_HINTS pixmap; Windows: Wine shows the window's icon as _NET_WM_ICON.
    std::vector<uint32_t> shown = GetParam().kind == build::x11 ? window_icon(x.display(), window, w, h)
                                                                : rgb(net_wm_icon(x.display(), window, w, h));
    std::vector<uint32_t> want = program_icon(want_w, want_h);
    ASSERT_FALSE(shown.empty()) << "the window has no icon";
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    // These two checks are fatal because the loop below indexes `shown` by the size of `want`. The
    // checks against 32 are not, so a wrong size is still reported for both sides.
    ASSERT_EQ(w, want_w);
    ASSERT_EQ(h, want_h);
    // Differences are counted first and checked once, so a wrong icon gives a single message and
    // not up to 1024 of them.
    long differ = 0;
    for (size_t i = 0; i < want.size(); i++)
        differ += shown[i] != want[i];
    EXPECT_EQ(differ, 0) << "icon pixels differ from the program's icon";
    run.expect_ends_on_esc(x, window);
}

void PrintTo(const search_case &c, std::ostream *out)
{
    *out << c.name;
}

std::string search_case_name(const testing::TestParamInfo<search_case> &i)
{
    return i.param.name;
}

TEST_P(PictureSearch, TakesTheWorkingDirectorysFirstThenItsOwn)
{
    const search_case &c = GetParam();
    const bool a_build = c.which == program_copy::x11_build || c.which == program_copy::windows_build;
    const build kind = program_build(c.which);
    x_server x(24, with_window_manager(kind));
    toy_pictures pictures(pictures_at_depth(24));
    ASSERT_TRUE(pictures.loaded());
    BITMAP *own_frame = own_frame_picture(pictures.frame_image);
    // With start_with::nothing no file is written, which leaves the program to fall back on its
    // own picture.
    auto fill = [&](const std::string &start) {
        const std::string frame = start + "/ramka.bmp";
        if (c.start == start_with::own_frame)
            ASSERT_EQ(save_bmp(frame.c_str(), own_frame, nullptr), 0);
        else if (c.start == start_with::broken_frame)
            write_file(frame, "not a picture, whatever its name says\n");
    };
    // This folder serves the installed copies; for a build, the run hands its own start folder to
    // `prepare`. It is declared before `run` so that it outlives the program started in it.
    scratch_dir start;
    std::unique_ptr<toy_run> run;
    if (a_build) {
        toy_place place;
        place.folder_name = c.folder_name;
        place.elsewhere = true;
        place.prepare = [&](const std::string &, const std::string &start) { fill(start); };
        run = std::make_unique<toy_run>(kind, std::vector<std::string>{x.env()}, place);
    } else {
        // The folder is filled before the run is made, because the program looks for its pictures
        // as it starts.
        fill(start.path());
        run = std::make_unique<toy_run>(program_build(c.which), std::vector<std::string>{x.env()},
                                        installed_program(c.which), start.path());
    }
    if (c.start == start_with::broken_frame) {
        // Refused, not swapped for the program's own: the user put it there.
        run->expect_start_up_failure(&x, "cannot use the picture \"ramka.bmp\" from the working directory: "
                                         "it is not a BMP file");
    } else {
        std::string window = run->find_window(x, 30);
        ASSERT_NE(window, "") << run->why_no_window();
        // The added wall is what tells the two frames apart: a program that took the wrong one
        // would differ from the expected picture in the wall's pixels.
        BITMAP *frame = c.start == start_with::own_frame ? own_frame : pictures.frame_image;
        EXPECT_EQ(show_aimed(x, window, frame, pictures.ball_sprite, 300, 240, run->dir), 0)
            << "the frame shown is not the expected one; the last screenshot is kept as "
            << keep_screenshot(run->dir);
        run->expect_ends_on_esc(x, window);
    }
    destroy_bitmap(own_frame);
}

void PrintTo(const odd_picture_case &c, std::ostream *out)
{
    PrintTo(c.where, out);
    *out << ", " << c.picture.name;
}

TEST_P(OddPicture, RunsOrEndsWithItsMessage)
{
    const picture_cases::picture_case &c = GetParam().picture;
    x_server x(GetParam().where.depth, with_window_manager(GetParam().where.kind));
    toy_place place;
    place.prepare = [&](const std::string &folder, const std::string &) {
        const fs::path file = fs::path(folder) / c.file;
        // The usual picture goes first in every case. That alone makes the "missing" case, and
        // create_directory would fail if a file of that name were still there.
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
                                            : std::string("cannot use the picture \"") + c.file +
                                                  "\" from the working directory: " + c.why);
        // A refused picture leaves no window to look for, so the steps below are for the pictures
        // that load.
        return;
    }
    std::string window = run.find_window(x, 30);
    ASSERT_NE(window, "") << run.why_no_window();
    settle_pointer(x, window);
    move_pointer(x, window, 300, 240);
    hold_button(x);  // in flight too, the odd picture must hold
    sleep_for(0.5);
    // No screenshot is compared in this suite. What is checked is that the toy got its window up,
    // survived half a second after the click, and still ends on Esc.
    run.expect_ends_on_esc(x, window);
}

std::vector<odd_picture_case> odd_pictures(build kind)
{
    std::vector<odd_picture_case> cases;
    // The list is a temporary that lasts as long as the loop, and push_back copies the case out of
    // it, so the picture's content stays valid in the returned vector.
    for (const picture_cases::picture_case &c : picture_cases::all(BALLTOY_DATA_DIR)) {
        const std::string name = c.name;
        // For Windows the two pictures at two depths make four cases, and arm64 gets one. The
        // choice goes by name, so renaming one of these pictures in picture_cases.h would silently
        // drop it here.
        if (kind == build::x11 || kind == build::armhf || (kind == build::arm64 && name == "sprite_not_a_bmp"))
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
    // Windows has the same picture at two depths, so its names need the depth to stay unique, as
    // in sprite_not_a_bmp_depth16. The other builds run at 24 alone.
    return i.param.where.kind != build::windows ? name : name + "_depth" + std::to_string(i.param.where.depth);
}
