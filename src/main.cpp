// divide: asks for two whole numbers and divides the first by the second
// without division, by counting subtractions.

#include "console.hpp"
#include "dialogue.hpp"
#include "quotient.hpp"

#include <optional>

int main()
{
    // Static, as there is one console: its buffers need no room on the
    // stack, which may be small (ulimit -s).
    static Console console;
    show_intro(console);
    const std::optional<Operands> operands = read_operands(console);
    if (operands) {
        const auto quotient = divide_by_subtraction(operands->x, operands->y);
        show_result(console, operands->x, operands->y, quotient);
    }
    return end_dialogue(console);
}
