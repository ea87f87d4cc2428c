#pragma once

// What the checks over whole ranges of operands share: the language's own
// quotient to compare the routine with, and a sweep of a range of cases over
// all of the machine's threads.

#include "quotient.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// x / y by the language's own division, in the type of the routine's answer,
// which is wide enough for every quotient; 0 for 0 divided by anything, and
// none for any other x divided by 0, as the routine answers.
template <class Signed>
std::optional<typename QuotientWidths<Signed>::Quotient> language_quotient(Signed x, Signed y)
{
    using Quotient = typename QuotientWidths<Signed>::Quotient;
    if (x == 0) {
        return Quotient{0};
    }
    if (y == 0) {
        return std::nullopt;
    }
    return static_cast<Quotient>(Quotient{x} / Quotient{y});
}

// "x / y gave ..., not ..." for the routine's answer that differs: at 32
// bits the program's own function's.
template <class Signed>
std::string wrong_answer(Signed x, Signed y)
{
    const auto text = [](auto quotient) {
        return quotient ? std::to_string(*quotient) : std::string("undefined");
    };
    return std::to_string(x) + " / " + std::to_string(y) + " gave "
        + text(divide_by_subtraction(x, y)) + ", not " + text(language_quotient(x, y));
}

// What a sweep found: how many cases failed, and the first of them.
struct Sweep {
    std::uint64_t failures = 0;
    std::uint64_t first = 0;
};

// Runs passes(i) for every i below count on every thread of the machine:
// thread t of n takes blocks t, t + n, t + 2n... of `block` cases, so that
// the slow cases, wherever they gather, are shared out, and no thread waits
// on another (nor needs an atomic, which 32-bit ARM and m68k have only in
// libatomic) before the end.
template <class Passes>
Sweep sweep(std::uint64_t count, std::uint64_t block, Passes passes)
{
    const std::uint64_t threads = std::max(1U, std::thread::hardware_concurrency());
    std::vector<Sweep> found(threads, Sweep{0, count});
    const auto work = [&](std::uint64_t thread) {
        Sweep& own = found[thread];
        for (std::uint64_t start = thread * block; start < count; start += threads * block) {
            const std::uint64_t end = std::min(count, start + block);
            for (std::uint64_t i = start; i < end; ++i) {
                if (!passes(i) && own.failures++ == 0) {
                    own.first = i;
                }
            }
        }
    };
    std::vector<std::thread> others;
    for (std::uint64_t thread = 1; thread < threads; ++thread) {
        others.emplace_back(work, thread);
    }
    work(0);
    for (auto& thread : others) {
        thread.join();
    }
    Sweep result{0, count};
    for (const Sweep& own : found) {
        result.failures += own.failures;
        result.first = std::min(result.first, own.first);
    }
    return result;
}
