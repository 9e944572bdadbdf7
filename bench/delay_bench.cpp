// The frame delay must cost time in proportion to its count in an optimised
// build; an empty loop would be compiled away and the ball would race.
#include <benchmark/benchmark.h>

#include "ball.h"
#include "layout.h"

static void frame_delay(benchmark::State &state)
{
    const int limit = static_cast<int>(state.range(0));
    for (auto pass : state) {
        (void)pass;
        benchmark::DoNotOptimize(licznik_x(limit));
    }
    state.counters["time_per_count"] =
        benchmark::Counter(static_cast<double>(limit), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(frame_delay)->Arg(frame_delay_count / 4)->Arg(frame_delay_count)->Arg(int64_t{frame_delay_count} * 4)
    ->Unit(benchmark::kMillisecond);
