// The Windows build, unpacked from its zip, in a real window under Wine on a
// private X server (the suites of tests/support/program_suites.h); its
// picture reader on every form of BMP and every broken picture; and its
// library drawing above 4 GiB.
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "bmp_forms.h"
#include "desktop.h"
#include "picture_cases.h"
#include "program_suites.h"

namespace {

INSTANTIATE_TEST_SUITE_P(Windows, Window,
                         testing::Values(window_case{build::windows, 24}, window_case{build::windows, 16}), case_name);
INSTANTIATE_TEST_SUITE_P(Windows, CloseButton,
                         testing::Values(close_case{build::windows, true, false},
                                         close_case{build::windows, true, true}),
                         close_case_name);
INSTANTIATE_TEST_SUITE_P(Windows, QuickPress, testing::ValuesIn(quick_runs(build::windows)), quick_case_name);
INSTANTIATE_TEST_SUITE_P(Windows, WindowIcon, testing::Values(window_case{build::windows, 24}), case_name);
INSTANTIATE_TEST_SUITE_P(Windows, PictureSearch, testing::Values(
    search_case{"ZipFolder", program_copy::windows_build, start_with::nothing, ""},
    search_case{"FolderNamedInAnyLanguage", program_copy::windows_build, start_with::nothing, "zo\u00eb"},
    search_case{"OwnFrame", program_copy::windows_build, start_with::own_frame, ""},
    search_case{"BrokenFrame", program_copy::windows_build, start_with::broken_frame, ""}), search_case_name);
INSTANTIATE_TEST_SUITE_P(Windows, OddPicture, testing::ValuesIn(odd_pictures(build::windows)), odd_picture_name);

// Built for Windows, the picture reader shows every form of BMP exactly as
// the reference, and refuses each broken picture with the reason it gives
// on Linux (picture_probe_windows.cpp, all in one run of Wine).
TEST(WindowsPictures, EveryFormIsShownExactlyAndEveryRefusalSaysWhy)
{
    x_server x(24);  // no window, but Wine's desktop process wants a display
    scratch_dir dir;
    std::vector<std::string> argv = {"wine", BALLTOY_WINDOWS_PICTURE_PROBE};
    const std::vector<bmp_forms::form> forms = bmp_forms::all();
    for (const bmp_forms::form &f : forms) {
        argv.push_back(std::string(f.name) + ".bmp");
        write_file(dir.file(argv.back()), bmp_forms::write(f));
    }
    std::vector<picture_cases::picture_case> refused;
    for (const picture_cases::picture_case &c : picture_cases::all(BALLTOY_DATA_DIR))
        if (c.what == picture_cases::bytes && !c.runs) {
            refused.push_back(c);
            argv.push_back(std::string(c.name) + ".bmp");
            write_file(dir.file(argv.back()), c.content);
        }
    process probe(argv, {x.env(), "WINEDEBUG=-all"}, dir.path(), dir.file("out.txt"));
    ASSERT_TRUE(probe.wait_for_exit(120)) << "still running after two minutes";
    ASSERT_TRUE(WIFEXITED(probe.wait_status())) << read_file(dir.file("out.txt"));
    ASSERT_EQ(WEXITSTATUS(probe.wait_status()), 0) << read_file(dir.file("out.txt"));

    set_color_depth(32);
    for (const bmp_forms::form &f : forms) {
        const std::string name = f.name;
        PALETTE palette;
        BITMAP *shown = load_bitmap(dir.file(name + ".bmp.shown.bmp").c_str(), palette);
        ASSERT_NE(shown, nullptr) << name << " refused: " << read_file(dir.file(name + ".bmp.why"));
        BITMAP *want = bmp_forms::reference_bitmap(bmp_forms::colours_of(f));
        EXPECT_EQ(pixel_differences(shown, want), "") << name;
        destroy_bitmap(shown);
        destroy_bitmap(want);
    }
    for (const picture_cases::picture_case &c : refused)
        EXPECT_EQ(read_file(dir.file(std::string(c.name) + ".bmp.why")), c.why) << c.name;
}

// The Windows build's library draws text, a flood fill and sprites into
// bitmaps above 4 GiB as it does below (high_memory_probe_windows.cpp).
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

}  // namespace
