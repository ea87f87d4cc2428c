// Divisions for the no-division check to find: one of 32 bits, one of 64
// bits and a 64-bit remainder, each in a function of its own. A check that
// passes this program would pass a divide that divides.
#include <cstdint>

extern "C" std::int32_t quotient32(std::int32_t x, std::int32_t y)
{
    return x / y;
}

extern "C" std::int64_t quotient64(std::int64_t x, std::int64_t y)
{
    return x / y;
}

extern "C" std::uint64_t remainder64(std::uint64_t x, std::uint64_t y)
{
    return x % y;
}

int main()
{
    return 0;
}
