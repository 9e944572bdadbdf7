// A long flight of the X11 build in a real window on a private X server,
// its memory watched.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "desktop.h"
#include "toy_window.h"

namespace {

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

}  // namespace
