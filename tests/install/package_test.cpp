// The Debian package's contents as the install test unpacked them, and the
// install test's prefix: the program run from them in a real window on a
// private X server, and its icons.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "desktop.h"
#include "program_suites.h"

namespace {

// Started as its desktop entry starts it (in a folder of the launcher's, here
// an empty one), the packaged program opens a window a dock can tie to the
// entry, and ends on Esc with 0.
TEST(Package, RunsAsItsDesktopEntryStartsIt)
{
    const std::string entry = read_file(package_root + "/usr/share/applications/balltoy.desktop");
    const std::string exec = entry_value(entry, "Exec"), wm_class = entry_value(entry, "StartupWMClass");
    ASSERT_TRUE(!exec.empty() && !wm_class.empty()) << entry;
    x_server x(24);
    toy_pictures pictures(pictures_at_depth(24));
    ASSERT_TRUE(pictures.loaded());
    scratch_dir start;
    toy_run run(build::x11, {x.env()}, package_root + exec, start.path());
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
    const std::vector<uint32_t> want = program_icon(want_w, want_h);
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

INSTANTIATE_TEST_SUITE_P(Package, PictureSearch, testing::Values(
    search_case{"Installed", program_copy::package, start_with::nothing, ""},
    search_case{"InstalledOwnFrame", program_copy::package, start_with::own_frame, ""},
    search_case{"InstalledBrokenFrame", program_copy::package, start_with::broken_frame, ""},
    search_case{"AnyPrefix", program_copy::prefix, start_with::nothing, ""},
    search_case{"AnyPrefixOwnFrame", program_copy::prefix, start_with::own_frame, ""}), search_case_name);

}  // namespace
