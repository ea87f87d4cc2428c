#include "quotient.hpp"

namespace {

// The count and the magnitudes never exceed 2^31, so they fit the fastest
// unsigned type of 32 bits or more: a single register on every target, where
// a 64-bit type would take two on 32-bit machines.
using Count = std::uint_fast32_t;

// |value|, where even -2147483648 has a magnitude: 0 - value in unsigned
// arithmetic, which wraps instead of overflowing.
Count magnitude(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    return value < 0 ? std::uint32_t{0} - bits : bits;
}

} // namespace

std::optional<std::int64_t> divide_by_subtraction(std::int32_t x, std::int32_t y) noexcept
{
    if (x == 0) {
        return 0;
    }
    if (y == 0) {
        return std::nullopt;
    }

    // Count on magnitudes, so that every subtraction moves the running value
    // toward zero, and subtract only while a whole step is left: |x| / |y|
    // subtractions, the quotient truncated toward zero, and no subtraction
    // ever goes below zero.
    const Count step = magnitude(y);
    Count remaining = magnitude(x);
    Count count = 0;
    while (remaining >= step) {
        remaining -= step;
        ++count;
    }

    const auto quotient = static_cast<std::int64_t>(count);
    return (x < 0) == (y < 0) ? quotient : -quotient;
}
