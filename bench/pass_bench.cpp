// One pass of the frame loop, piece by piece, in a real window: the motion
// step, composing the frame in the buffer, the copy to the screen, the whole
// pass; beside them the floor (a plain memcpy of the buffer's bytes) and the
// frame delay's count alone. Run it under X at the depth to measure, e.g.
// bench/run-pass-bench.sh, which does so at 16 and 24 bits and prints the
// ratios at the end.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ball.h"
#include "draw.h"
#include "headless_toy.h"
#include "layout.h"
#include "picture_file.h"

namespace {

struct toy {
    std::unique_ptr<toy_pictures> pictures;
    std::string frame_path;
    ball_state state;
    double start_up_ms = 0;
} the_toy;

// Start-up as the program does it, timed to the first frame on the screen.
bool start(const char *pictures)
{
    auto t0 = std::chrono::steady_clock::now();
    if (allegro_init() != 0)
        return false;
    int depth = desktop_color_depth();
    set_color_depth(depth ? depth : 16);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, window_w, window_h, 0, 0) != 0)
        return false;
    install_timer();
    install_keyboard();
    install_mouse();
    show_mouse(screen);
    the_toy.pictures = std::make_unique<toy_pictures>(pictures);
    the_toy.frame_path = std::string(pictures) + "/" + frame_file;
    const toy_pictures &p = *the_toy.pictures;
    if (!p.loaded())
        return false;
    compose_frame(the_toy.state, p.back_buffer, p.ball_sprite, p.frame_image);
    blit(p.back_buffer, screen, 0, 0, 0, 0, window_w, window_h);
    the_toy.start_up_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return true;
}

// A flight that stays in the frame: aimed as in the README's animation.
ball_state flying()
{
    return launched_toward(300, 240);
}

void motion_step(benchmark::State &st)
{
    ball_state s = flying();
    for (auto pass : st) {
        (void)pass;
        flight_step(s, the_toy.pictures->frame_image);
        benchmark::DoNotOptimize(s);
    }
}

void compose(benchmark::State &st)
{
    for (auto pass : st) {
        (void)pass;
        const toy_pictures &p = *the_toy.pictures;
        compose_frame(the_toy.state, p.back_buffer, p.ball_sprite, p.frame_image);
        benchmark::ClobberMemory();
    }
}

void copy_to_screen(benchmark::State &st)
{
    for (auto pass : st) {
        (void)pass;
        blit(the_toy.pictures->back_buffer, screen, 0, 0, 0, 0, window_w, window_h);
    }
}

// The floor: the buffer's bytes copied once, as plainly as it can be done.
void memcpy_floor(benchmark::State &st)
{
    const size_t bytes = static_cast<size_t>(window_w) * window_h * ((bitmap_color_depth(screen) + 7) / 8);
    std::vector<char> from(bytes, 1), to(bytes);
    for (auto pass : st) {
        (void)pass;
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
}

void frame_delay(benchmark::State &st)
{
    for (auto pass : st) {
        (void)pass;
        benchmark::DoNotOptimize(licznik_x(frame_delay_count));
    }
}

void whole_pass(benchmark::State &st)
{
    ball_state s = flying();
    for (auto pass : st) {
        (void)pass;
        licznik_x(frame_delay_count);
        flight_step(s, the_toy.pictures->frame_image);
        release_test(s, false);
        compose_frame(s, the_toy.pictures->back_buffer, the_toy.pictures->ball_sprite, the_toy.pictures->frame_image);
        blit(the_toy.pictures->back_buffer, screen, 0, 0, 0, 0, window_w, window_h);
    }
}

// Loading the frame picture as start-up does (the program's reader, then
// the library's loader on the reader's plain form) against the library's
// loader alone on the file, as start-up loaded it before it had the reader
// (whose check of the header beforehand cost next to nothing).
void load_frame(benchmark::State &st, bool with_reader)
{
    for (auto pass : st) {
        (void)pass;
        PALETTE palette;
        std::string why;
        BITMAP *b = with_reader ? load_picture(the_toy.frame_path, palette, why)
                                : load_bitmap(the_toy.frame_path.c_str(), palette);
        if (!b) {
            st.SkipWithError("cannot load the frame picture");
            return;
        }
        destroy_bitmap(b);
    }
}

void load_frame_with_reader(benchmark::State &st) { load_frame(st, true); }
void load_frame_by_library(benchmark::State &st) { load_frame(st, false); }

BENCHMARK(motion_step);
BENCHMARK(compose)->Unit(benchmark::kMicrosecond);
BENCHMARK(memcpy_floor)->Unit(benchmark::kMicrosecond);
BENCHMARK(copy_to_screen)->Unit(benchmark::kMicrosecond);
BENCHMARK(frame_delay)->Unit(benchmark::kMicrosecond);
BENCHMARK(whole_pass)->Unit(benchmark::kMicrosecond);
BENCHMARK(load_frame_with_reader)->Unit(benchmark::kMillisecond);
BENCHMARK(load_frame_by_library)->Unit(benchmark::kMillisecond);

// Prints the ratios that matter from the times of this one run.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    ratio_reporter() : ConsoleReporter(OO_Tabular) {}  // no colours: the ratios are read as text
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // The median of repetitions where there are some, else the one run.
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration ? !ns_.count(r.run_name.function_name) : r.aggregate_name == "median")
                ns_[r.run_name.function_name] = r.GetAdjustedRealTime() * to_ns(r.time_unit);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("depth %d: start-up to the first frame %.1f ms\n", bitmap_color_depth(screen), the_toy.start_up_ms);
        std::printf("depth %d: compose / memcpy floor      %.2f\n", bitmap_color_depth(screen),
                    ns_["compose"] / ns_["memcpy_floor"]);
        std::printf("depth %d: copy to screen / floor      %.2f\n", bitmap_color_depth(screen),
                    ns_["copy_to_screen"] / ns_["memcpy_floor"]);
        std::printf("depth %d: whole pass / count alone    %.2f\n", bitmap_color_depth(screen),
                    ns_["whole_pass"] / ns_["frame_delay"]);
        std::printf("depth %d: frame loaded, reader / library alone %.2f\n", bitmap_color_depth(screen),
                    ns_["load_frame_with_reader"] / ns_["load_frame_by_library"]);
    }

private:
    static double to_ns(benchmark::TimeUnit u)
    {
        return u == benchmark::kSecond ? 1e9 : u == benchmark::kMillisecond ? 1e6 : u == benchmark::kMicrosecond ? 1e3 : 1;
    }
    std::map<std::string, double> ns_;
};

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    const bool started = start(argc > 1 ? argv[1] : ".");
    if (started) {
        ratio_reporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
    } else {
        std::fprintf(stderr, "pass_bench: cannot open the window or load the pictures\n");
    }
    the_toy.pictures.reset();  // while the library is still there to free them
    return started ? 0 : 1;
}
