// The program's own 32-bit routine over every x against the extreme
// divisors, and every y under the extreme dividends, against the language's
// own division: 2^32 cases each, about two CPU minutes in all, so CI runs
// these once, beside its other jobs, and ctest never does.

#include "exhaustive.hpp"
#include "quotient.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <utility>

namespace {

constexpr std::int32_t min32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t max32 = std::numeric_limits<std::int32_t>::max();

// One operand fixed, the other taking every value.
struct Slice {
    const char* name;
    bool fixed_x;
    std::int32_t fixed;
};

std::ostream& operator<<(std::ostream& out, const Slice& s)
{
    return out << (s.fixed_x ? "x = " : "y = ") << s.fixed;
}

class Slices : public testing::TestWithParam<Slice> {};

TEST_P(Slices, AgreeWithTheLanguage)
{
    const Slice s = GetParam();
    // The i-th case's free operand: i times an odd number, modulo 2^32, is
    // every value once, and spreads the small divisors, whose quotients take
    // the most subtractions, over all of the sweep's blocks.
    const auto pair = [s](std::uint64_t i) {
        const auto spread = static_cast<std::uint32_t>(i) * std::uint32_t{0x9e3779b9};
        const auto other = static_cast<std::int32_t>(std::int64_t{min32} + std::int64_t{spread});
        return s.fixed_x ? std::pair{s.fixed, other} : std::pair{other, s.fixed};
    };
    const Sweep found = sweep(std::uint64_t{1} << 32, std::uint64_t{1} << 16, [&](std::uint64_t i) {
        const auto [x, y] = pair(i);
        return divide_by_subtraction(x, y) == language_quotient(x, y);
    });
    const auto [x, y] = pair(found.first);
    EXPECT_EQ(found.failures, 0U) << "the first: " << wrong_answer(x, y);
}

const Slice slices[] = {
    {"EveryXByMin", false, min32},
    {"EveryXByMax", false, max32},
    {"EveryYUnderMin", true, min32},
    {"EveryYUnderMax", true, max32},
};
INSTANTIATE_TEST_SUITE_P(Int32, Slices, testing::ValuesIn(slices),
    [](const testing::TestParamInfo<Slice>& slice) { return slice.param.name; });

} // namespace
