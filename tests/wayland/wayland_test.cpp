// The X11 build on Wayland desktops, through their Xwayland: sway, whose
// wlroots protocols labwc and wayfire on Raspberry Pi OS share, and GNOME's
// mutter (wayland_desktop.h). The pointer and the keys come through each
// compositor's own virtual devices, as a person's do there; the window is
// read back from the Xwayland display as on X11.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>

#include "desktop.h"
#include "program_suites.h"
#include "toy_window.h"
#include "wayland_desktop.h"

namespace {

// The toy started on the desktop, and its window there.
template <class desktop>
struct toy_on {
    toy_pictures pictures{pictures_at_depth(24)};
    desktop on;
    toy_run run{build::x11, on.environment(), on.place()};
    std::string window = run.find_window(on, 30);
};

template <class desktop>
testing::AssertionResult shows_window(toy_on<desktop> &t)
{
    if (!t.pictures.loaded())
        return testing::AssertionFailure() << "the pictures did not load";
    if (t.window.empty())
        return testing::AssertionFailure() << t.run.why_no_window() << "\nthe compositor logged:\n" << t.on.log();
    return testing::AssertionSuccess();
}

TEST(Sway, ShowsTheWindowOfItsClassAndAimsUntilEsc)
{
    toy_on<sway_desktop> t;
    ASSERT_TRUE(shows_window(t));
    // sway's own view of it: its Xwayland's, of the program's class.
    const std::string criteria = "[id=" + t.window + " shell=\"xwayland\" class=\"^" BALLTOY_WM_CLASS "$\"]";
    EXPECT_EQ(t.on.swaymsg({criteria + " nop"}).status, 0)
        << "sway has no window " << criteria << ":\n" << t.on.swaymsg({"-t", "get_tree"}).output;
    expect_aims_shown(t.on, t.window, t.run, t.pictures);
    t.run.expect_ends_on_esc(t.on, t.window);
}

TEST(Sway, AClickReleasesTheBallAlongThePathUntilSwayClosesTheWindow)
{
    toy_on<sway_desktop> t;
    ASSERT_TRUE(shows_window(t));
    ASSERT_NO_FATAL_FAILURE(expect_flight_on_path(t.on, t.window, t.run, t.pictures));
    // The close of a window's title bar or of a key binding (WM_DELETE_WINDOW).
    const command_result closed = t.on.swaymsg({"[id=" + t.window + "] kill"});
    ASSERT_EQ(closed.status, 0) << closed.output;
    t.run.expect_ended_by("sway's close");
}

TEST(Sway, AQuickClickAndEscCount)
{
    toy_on<sway_desktop> t;
    ASSERT_TRUE(shows_window(t));
    expect_quick_presses_count(t.on, t.window, t.run, t.pictures);
}

// Mutter puts an X window into a frame of its own, an X window too: the
// title bar above the window, a border round it.
struct frame_of {
    std::string id;
    int title = 0, border = 0, width = 0;
};

frame_of window_frame(const x_display &x, const std::string &window)
{
    frame_of f;
    std::smatch m;
    const std::string tree = x.x({"xwininfo", "-tree", "-id", window}).output;
    if (!std::regex_search(tree, m, std::regex("Parent window id: (0x[0-9a-f]+)")))
        throw std::runtime_error("no parent window in:\n" + tree);
    f.id = m[1];
    const window_place inside = place_on_screen(x, window), outside = place_on_screen(x, f.id);
    f.border = inside.x - outside.x;
    f.title = inside.y - outside.y;
    f.width = outside.width;
    return f;
}

// The desktop entry's StartupWMClass is what GNOME matches against the
// class mutter reads from the window (WM_CLASS), to show the entry's name
// and icon for it rather than a generic one.
TEST(Mutter, FramesTheWindowOfTheEntrysClassAndAimsUntilEsc)
{
    toy_on<mutter_desktop> t;
    ASSERT_TRUE(shows_window(t));
    std::ostringstream hex;
    hex << "0x" << std::hex << std::stoul(t.window) << "\\b";
    const std::string managed = t.on.x({"xprop", "-root", "_NET_CLIENT_LIST"}).output;
    EXPECT_TRUE(std::regex_search(managed, std::regex(hex.str()))) << "mutter does not manage the window: " << managed;
    const frame_of frame = window_frame(t.on, t.window);
    EXPECT_GT(frame.title, frame.border) << "the window is not in a frame with a title bar: " << frame.id;

    std::smatch m;
    const std::string wm_class = t.on.x({"xprop", "-id", t.window, "WM_CLASS"}).output;
    ASSERT_TRUE(std::regex_search(wm_class, m, std::regex("= \"[^\"]*\", \"([^\"]*)\""))) << wm_class;
    EXPECT_EQ(entry_value(read_file(BALLTOY_DESKTOP_ENTRY), "StartupWMClass"), m[1].str());

    expect_aims_shown(t.on, t.window, t.run, t.pictures);
    // Through mutter's keyboard: its first key, which would reach the window
    // as one already held and never pressed, is a Shift (make_keyboard).
    t.run.expect_ends_on_esc(t.on, t.window);
}

TEST(Mutter, AClickReleasesTheBallAlongThePathUntilTheTitleBarsCloseButton)
{
    toy_on<mutter_desktop> t;
    ASSERT_TRUE(shows_window(t));
    ASSERT_NO_FATAL_FAILURE(expect_flight_on_path(t.on, t.window, t.run, t.pictures));
    // GNOME's one button, at the title bar's right end, square.
    const frame_of frame = window_frame(t.on, t.window);
    ASSERT_GT(frame.title, 0) << "the window has no title bar";
    move_pointer(t.on, frame.id, frame.width - frame.border - frame.title / 2, frame.title / 2);
    hold_button(t.on);
    t.run.expect_ended_by("the title bar's close button");
}

TEST(Mutter, AQuickClickAndEscCount)
{
    toy_on<mutter_desktop> t;
    ASSERT_TRUE(shows_window(t));
    expect_quick_presses_count(t.on, t.window, t.run, t.pictures);
}

}  // namespace
