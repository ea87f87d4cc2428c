// divide: asks for two whole numbers and divides the first by the second
// without division, by counting subtractions.

#include "console.hpp"
#include "dialogue.hpp"
#include "quotient.hpp"

#include <optional>

int main()
{
    Console console;
    show_intro(console);
    const std::optional<Operands> operands = read_operands(console);
    if (operands && answer_wanted(console)) {
        const auto quotient = divide_by_subtraction(operands->x, operands->y);
        show_result(console, operands->x, operands->y, quotient);
    }
    return end_dialogue(console, operands.has_value());
}
