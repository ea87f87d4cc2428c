#pragma once

#include <cstdint>
#include <optional>

// The quotient of x by y, found by counting how many times y can be taken
// from x, truncated toward zero. 0 divided by anything, 0 included, is 0;
// any other x divided by 0 has no quotient.
std::optional<std::int64_t> divide_by_subtraction(std::int32_t x, std::int32_t y) noexcept;
