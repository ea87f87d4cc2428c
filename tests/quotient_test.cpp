/*
 * Checks divide_by_subtraction against tables of operands and expected quotients. One
 * parameterized body compares a single case, and each table feeds it under its own name. A new row
 * therefore becomes a new test.
 */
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
    // Wider than the operands because min32 / -1 is 2147483648, one above max32; empty means no
    // quotient.
    std::optional<std::int64_t> quotient;
};

// GoogleTest finds this by argument-dependent lookup to print a failing case, so keep it in Case's
// namespace.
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

// A zero dividend expects 0 even over a zero divisor; only nonzero dividends appear in by_zero.
const Case exact_multiples[] = {
    {0, 5, 0},
    {0, 0, 0},
    {0, -7, 0},
    {0, min32, 0},
    {48, 8, 6},
    {7, 7, 1},
    {-12, -4, 3},
    {-9, -1, 9},
    {5, 1, 5},
};
INSTANTIATE_TEST_SUITE_P(ExactMultiples, Quotient, testing::ValuesIn(exact_multiples));

// Truncated toward zero, as the language's own division gives.
const Case remainders[] = {
    {7, 2, 3},
    {-7, 2, -3},
    {7, -2, -3},
    {-7, -2, 3},
    {1, 2, 0},
    {-1, 2, 0},
    {1, -2, 0},
    {-1, -2, 0},
};
INSTANTIATE_TEST_SUITE_P(Remainders, Quotient, testing::ValuesIn(remainders));

const Case opposite_signs[] = {
    {6, -3, -2},
    {-6, 3, -2},
    {-9, 1, -9},
    {9, -9, -1},
};
INSTANTIATE_TEST_SUITE_P(OppositeSigns, Quotient, testing::ValuesIn(opposite_signs));

const Case by_zero[] = {
    {5, 0, std::nullopt},
    {-5, 0, std::nullopt},
    {max32, 0, std::nullopt},
    {min32, 0, std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(ByZero, Quotient, testing::ValuesIn(by_zero));

// The magnitude of min32 exceeds max32 by one, so min32 / max32 truncates to -1 but max32 / min32
// to 0.
const Case extremes[] = {
    {max32, 1, max32},
    {max32, -1, -std::int64_t{max32}},
    {min32, 1, min32},
    {min32, -1, std::int64_t{1} << 31},
    {max32, max32, 1},
    {min32, min32, 1},
    {min32, max32, -1},
    {max32, min32, 0},
    {max32, 2, 1073741823},
    {min32, 2, -1073741824},
};
INSTANTIATE_TEST_SUITE_P(Extremes, Quotient, testing::ValuesIn(extremes));

} // namespace
