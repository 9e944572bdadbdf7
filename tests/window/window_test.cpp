// The X11 build's whole program in a real window on a private X server:
// what it shows, how it follows the pointer, how it ends, and how it fails
// at start-up (the suites of tests/support/program_suites.h, and the
// X11-only ones here).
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
#include <random>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop.h"
#include "program_suites.h"
#include "toy_window.h"
#include "x_window.h"

namespace {

namespace fs = std::filesystem;

INSTANTIATE_TEST_SUITE_P(X11, Window, testing::Values(window_case{build::x11, 24}, window_case{build::x11, 16}),
                         case_name);
INSTANTIATE_TEST_SUITE_P(X11, CloseButton,
                         testing::Values(close_case{build::x11, false, false}, close_case{build::x11, false, true},
                                         close_case{build::x11, true, true}),
                         close_case_name);
INSTANTIATE_TEST_SUITE_P(X11, QuickPress, testing::ValuesIn(quick_runs(build::x11)), quick_case_name);
INSTANTIATE_TEST_SUITE_P(X11, WindowIcon, testing::Values(window_case{build::x11, 24}), case_name);
INSTANTIATE_TEST_SUITE_P(X11, PictureSearch, testing::Values(
    search_case{"BuildFolder", program_copy::x11_build, start_with::nothing, ""},
    search_case{"FolderNamedInAnyLanguage", program_copy::x11_build, start_with::nothing, "zo\u00eb \u0142\u00f3d\u017a"},
    search_case{"OwnFrame", program_copy::x11_build, start_with::own_frame, ""},
    search_case{"BrokenFrame", program_copy::x11_build, start_with::broken_frame, ""}), search_case_name);
INSTANTIATE_TEST_SUITE_P(X11, OddPicture, testing::ValuesIn(odd_pictures(build::x11)), odd_picture_name);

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
    const std::vector<uint32_t> want = program_icon(want_w, want_h);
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

}  // namespace
