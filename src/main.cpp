// divide: asks for two whole numbers and divides the first by the second
// without division, by counting subtractions.

#include "dialogue.hpp"
#include "quotient.hpp"

#include <cstdint>

int main()
{
    std::int32_t x = 48;
    std::int32_t y = 8;

    show_intro();
    const bool operands_read = read_operands(x, y);
    if (operands_read) {
        const auto quotient = divide_by_subtraction(x, y);
        show_result(x, y, quotient);
    }
    return exit_status(operands_read);
}
