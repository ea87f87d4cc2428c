#include "quotient.hpp"

// A plain function, so that the program and its checks find the routine by
// one name.
std::optional<std::int64_t> divide_by_subtraction(std::int32_t x, std::int32_t y) noexcept
{
    return divide_by_subtraction<std::int32_t>(x, y);
}
