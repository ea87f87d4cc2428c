#include "quotient.hpp"

namespace {

// |value| in 64 bits, where even -2147483648 has a magnitude.
std::int64_t magnitude(std::int32_t value)
{
    const std::int64_t wide = value;
    return wide < 0 ? -wide : wide;
}

} // namespace

std::optional<std::int64_t> divide_by_subtraction(std::int32_t x, std::int32_t y)
{
    if (x == 0) {
        return 0;
    }
    if (y == 0) {
        return std::nullopt;
    }

    // Count on magnitudes so that every subtraction moves the running value
    // toward zero; in 64 bits it never overflows. The loop stops once the
    // running value reaches zero or passes it, so it makes |x| / |y|
    // subtractions when y divides x and one more otherwise.
    const std::int64_t step = magnitude(y);
    std::int64_t remaining = magnitude(x);
    std::int64_t count = 0;
    do {
        remaining -= step;
        ++count;
    } while (remaining > 0);
    if (remaining < 0) {
        --count; // the last subtraction went past zero: it does not count
    }

    return (x < 0) == (y < 0) ? count : -count;
}
