#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

// The types that follow from the operands' width: Count, the fastest
// unsigned type that holds every magnitude and every count, and Quotient, a
// signed type twice as wide, which holds even the most negative value
// divided by -1.
template <class Signed>
struct QuotientWidths;
template <>
struct QuotientWidths<std::int8_t> {
    using Count = std::uint_fast8_t;
    using Quotient = std::int16_t;
};
template <>
struct QuotientWidths<std::int16_t> {
    using Count = std::uint_fast16_t;
    using Quotient = std::int32_t;
};
// At 32 bits the fast type is a single register on every target, where a
// 64-bit one would take two on 32-bit machines.
template <>
struct QuotientWidths<std::int32_t> {
    using Count = std::uint_fast32_t;
    using Quotient = std::int64_t;
};

// The quotient of x by y, found by counting how many times y can be taken
// from x, truncated toward zero. 0 divided by anything, 0 included, is 0;
// any other x divided by 0 has no quotient. Written once for every signed
// width, so that the narrow ones can be checked over every pair.
template <class Signed>
std::optional<typename QuotientWidths<Signed>::Quotient> divide_by_subtraction(
    Signed x, Signed y) noexcept
{
    using Unsigned = std::make_unsigned_t<Signed>;
    using Count = typename QuotientWidths<Signed>::Count;
    using Quotient = typename QuotientWidths<Signed>::Quotient;
    static_assert(std::numeric_limits<Count>::digits >= std::numeric_limits<Unsigned>::digits);

    if (x == 0) {
        return Quotient{0};
    }
    if (y == 0) {
        return std::nullopt;
    }

    // |value|, where even the most negative value has a magnitude: 0 - value
    // in unsigned arithmetic, which wraps instead of overflowing. A type
    // narrower than int is subtracted in int, so the difference is cast back.
    const auto magnitude = [](Signed value) -> Count {
        const auto bits = static_cast<Unsigned>(value);
        return value < 0 ? static_cast<Unsigned>(Unsigned{0} - bits) : bits;
    };

    // Count on magnitudes, so that every subtraction moves the running value
    // toward zero, and stop at the first subtraction that goes below it:
    // |x| / |y| subtractions counted, the quotient truncated toward zero.
    // Both magnitudes are at most half of Count's range, so a difference
    // that went below zero wraps into the upper half and one that did not
    // stays in the lower: the loop branches on the top bit of its own
    // subtraction (subtract, count, branch), with no compare.
    constexpr Count lower_half = std::numeric_limits<Count>::max() / 2;
    const Count step = magnitude(y);
    Count remaining = magnitude(x);
    Count count = 0;
    for (;;) {
        remaining -= step;
        if (remaining > lower_half) {
            break;
        }
        ++count;
    }

    const auto quotient = static_cast<Quotient>(count);
    return (x < 0) == (y < 0) ? quotient : static_cast<Quotient>(-quotient);
}

// The program's own width.
std::optional<std::int64_t> divide_by_subtraction(std::int32_t x, std::int32_t y) noexcept;
