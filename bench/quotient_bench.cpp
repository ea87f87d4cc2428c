// The quotient routine against the floor: one dependent subtract-and-branch
// per unit of the quotient, the least any counting loop can cost.
//
// Each iteration times the routine and then the floor over the same count,
// back to back, and the counters keep the fastest of each: on a shared
// machine, interference only ever makes a run slower.

#include "quotient.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>

namespace {

// Counts down from n (n > 0) one subtraction at a time, in a loop no
// optimiser can shorten.
void floor_loop(std::uint64_t n)
{
#if defined(__x86_64__)
    asm volatile("1:\n\tsub $1, %0\n\tjnz 1b" : "+r"(n) : : "cc");
#elif defined(__aarch64__)
    asm volatile("1:\n\tsubs %0, %0, #1\n\tb.ne 1b" : "+r"(n) : : "cc");
#else
    while (n != 0) {
        --n;
        asm volatile("" : "+r"(n)); // hides n from the optimiser each time round
    }
#endif
}

template <class Work>
double seconds(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each case divides x by 1, which takes |x| subtractions. Small quotients
// are timed in batches of calls, so that the clock's own cost does not swamp
// them; the floor gets the same number of units.
void quotient_vs_floor(benchmark::State& state)
{
    const auto x = static_cast<std::int32_t>(state.range(0));
    const auto subtractions = x < 0 ? -std::int64_t{x} : std::int64_t{x};
    const std::int64_t calls = std::max<std::int64_t>(1, 1000000 / subtractions);
    const std::int64_t units = calls * subtractions;
    double fastest = std::numeric_limits<double>::infinity();
    double fastest_floor = fastest;
    for (auto _ : state) {
        const double routine = seconds([&] {
            for (std::int64_t call = 0; call < calls; ++call) {
                benchmark::DoNotOptimize(divide_by_subtraction(x, 1));
            }
        });
        fastest_floor = std::min(
            fastest_floor, seconds([&] { floor_loop(static_cast<std::uint64_t>(units)); }));
        fastest = std::min(fastest, routine);
        state.SetIterationTime(routine);
    }
    const auto ns_per_unit = 1e9 / static_cast<double>(units);
    state.counters["ns_per_sub"] = fastest * ns_per_unit;
    state.counters["floor_ns_per_sub"] = fastest_floor * ns_per_unit;
    state.counters["ratio"] = fastest / fastest_floor;
}

} // namespace

BENCHMARK(quotient_vs_floor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(1)
    ->Arg(1000)
    ->Arg(1000000)
    ->Arg(1000000000)
    ->Arg(std::numeric_limits<std::int32_t>::min()) // the worst case: 2^31 subtractions
    ->MinTime(2.0);

BENCHMARK_MAIN();
