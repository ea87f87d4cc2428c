// The routine at the narrow widths, over every pair of operands, against the
// language's own division.

#include "exhaustive.hpp"
#include "quotient.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

// The answers that the width's own limits make hard, as numbers, so that a
// wrong language_quotient cannot hide them. The first wrong one ends the
// test: a wrong magnitude can make the next case count almost for ever.
template <class Signed>
void expect_limits()
{
    using Quotient = typename QuotientWidths<Signed>::Quotient;
    constexpr Signed min = std::numeric_limits<Signed>::min();
    constexpr Signed max = std::numeric_limits<Signed>::max();
    const struct {
        Signed x;
        Signed y;
        std::optional<Quotient> quotient;
    } cases[] = {
        {0, 0, 0},
        {0, min, 0},
        {max, 0, std::nullopt},
        {min, 0, std::nullopt},
        {-7, 2, -3},
        {7, -2, -3},
        {-7, -2, 3},
        {min, -1, static_cast<Quotient>(-Quotient{min})},
        {min, 1, min},
        {max, -1, static_cast<Quotient>(-Quotient{max})},
        {min, min, 1},
        {max, max, 1},
        {min, max, -1},
        {max, min, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(divide_by_subtraction<Signed>(c.x, c.y), c.quotient) << wrong_answer(c.x, c.y);
    }
}

// Every pair, y by y: each block of the sweep is one divisor's row of
// dividends.
template <class Signed>
void expect_every_pair()
{
    constexpr auto min = std::int64_t{std::numeric_limits<Signed>::min()};
    constexpr std::uint64_t values = std::uint64_t{1} << std::numeric_limits<Signed>::digits << 1;
    const auto operand = [](std::uint64_t index) {
        return static_cast<Signed>(min + static_cast<std::int64_t>(index % values));
    };
    const Sweep found = sweep(values * values, values, [&](std::uint64_t i) {
        const Signed x = operand(i);
        const Signed y = operand(i / values);
        return divide_by_subtraction<Signed>(x, y) == language_quotient(x, y);
    });
    EXPECT_EQ(found.failures, 0U) << "the first: "
                                  << wrong_answer(
                                         operand(found.first), operand(found.first / values));
}

TEST(Limits, Int8)
{
    expect_limits<std::int8_t>();
}

TEST(Limits, Int16)
{
    expect_limits<std::int16_t>();
}

TEST(EveryPair, Int8)
{
    expect_every_pair<std::int8_t>();
}

// 2^32 pairs: seconds in an optimised build, too long without optimisation
// or under an emulator, where the build leaves it out.
#ifdef EVERY_INT16_PAIR
TEST(EveryPair, Int16)
{
    expect_every_pair<std::int16_t>();
}
#endif

} // namespace
