// divide: asks for two whole numbers and divides the first by the second
// without division, by counting subtractions.

#include "console.hpp"
#include "dialogue.hpp"
#include "quotient.hpp"

#include <cstdint>

int main()
{
    std::int32_t x = 48;
    std::int32_t y = 8;

    Console console;
    show_intro(console);
    const bool operands_read = read_operands(console, x, y);
    // An answer that can no longer be written is not counted: the count can
    // take a second.
    if (operands_read && console.write_error() == 0) {
        const auto quotient = divide_by_subtraction(x, y);
        show_result(console, x, y, quotient);
    }
    return end_dialogue(console, operands_read);
}
