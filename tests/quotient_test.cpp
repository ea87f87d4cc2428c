#include "quotient.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>

namespace {

constexpr std::int32_t max32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t min32 = std::numeric_limits<std::int32_t>::min();

struct Case {
    std::int32_t x;
    std::int32_t y;
    std::optional<std::int64_t> quotient;
};

std::ostream& operator<<(std::ostream& out, const Case& c)
{
    return out << c.x << " / " << c.y;
}

class Quotient : public testing::TestWithParam<Case> {};

TEST_P(Quotient, CountsSubtractions)
{
    const Case c = GetParam();
    EXPECT_EQ(divide_by_subtraction(c.x, c.y), c.quotient);
}

INSTANTIATE_TEST_SUITE_P(ExactMultiples, Quotient, testing::Values(
    Case{0, 5, 0}, Case{0, 0, 0}, Case{0, -7, 0}, Case{0, min32, 0},
    Case{48, 8, 6}, Case{7, 7, 1}, Case{-12, -4, 3}, Case{-9, -1, 9}, Case{5, 1, 5}));

// Truncated toward zero, as the language's own division gives.
INSTANTIATE_TEST_SUITE_P(Remainders, Quotient, testing::Values(
    Case{7, 2, 3}, Case{-7, 2, -3}, Case{7, -2, -3}, Case{-7, -2, 3},
    Case{1, 2, 0}, Case{-1, 2, 0}, Case{1, -2, 0}, Case{-1, -2, 0}));

INSTANTIATE_TEST_SUITE_P(OppositeSigns, Quotient, testing::Values(
    Case{6, -3, -2}, Case{-6, 3, -2}, Case{-9, 1, -9}, Case{9, -9, -1}));

INSTANTIATE_TEST_SUITE_P(ByZero, Quotient, testing::Values(
    Case{5, 0, std::nullopt}, Case{-5, 0, std::nullopt},
    Case{max32, 0, std::nullopt}, Case{min32, 0, std::nullopt}));

INSTANTIATE_TEST_SUITE_P(Extremes, Quotient, testing::Values(
    Case{max32, 1, max32}, Case{max32, -1, -std::int64_t{max32}},
    Case{min32, 1, min32}, Case{min32, -1, std::int64_t{1} << 31},
    Case{max32, max32, 1}, Case{min32, min32, 1},
    Case{min32, max32, -1}, Case{max32, min32, 0},
    Case{max32, 2, 1073741823}, Case{min32, 2, -1073741824}));

} // namespace
