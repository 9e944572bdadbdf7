// The Windows build, unpacked from its zip, in a real window under Wine on a
// private X server (the suites of tests/support/program_suites.h), and its
// library drawing above 4 GiB.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "desktop.h"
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
