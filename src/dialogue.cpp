#include "dialogue.hpp"

#include <cstring>
#include <ostream>
#include <string_view>

namespace {

void report(Console& console, std::string_view failed, int reason)
{
    console.errors() << "divide: " << failed << " error: " << std::strerror(reason) << std::endl;
}

// Writes one line, as `write` puts it on standard output, then its end and
// a flush. Once the output has failed, nothing more is written; the failure
// of this line is reported here, so each is reported once.
template <typename Write>
void write_formatted_line(Console& console, Write write)
{
    if (console.write_error() != 0) {
        return;
    }
    write(console.output());
    console.output() << std::endl;
    if (console.write_error() != 0) {
        report(console, "write", console.write_error());
    }
}

void write_line(Console& console, std::string_view line)
{
    write_formatted_line(console, [line](std::ostream& output) { output << line; });
}

// The stream takes a failed read for the end of the input; the console
// keeps the difference.
bool input_readable(Console& console)
{
    if (console.read_error() == 0) {
        return true;
    }
    report(console, "read", console.read_error());
    return false;
}

} // namespace

void show_intro(Console& console) noexcept
{
    write_line(console, "This will calculate x / y");
}

std::optional<Operands> read_operands(Console& console) noexcept
{
    // The stream's own rules decide what a bad or missing number does to the
    // operand and to the read after it; the dialogue deliberately goes on.
    Operands operands;
    write_line(console, "What is the value of x?");
    console.input() >> operands.x;
    const bool x_read = input_readable(console);
    write_line(console, "What is the value of y?");
    console.input() >> operands.y;
    // A read error ends the stream, so after one in x this read took nothing
    // and the error, reported already, is not looked at again.
    if (x_read && input_readable(console)) {
        return operands;
    }
    return std::nullopt;
}

bool answer_wanted(const Console& console) noexcept
{
    return console.write_error() == 0;
}

void show_result(
    Console& console, std::int32_t x, std::int32_t y, std::optional<std::int64_t> quotient) noexcept
{
    write_formatted_line(console, [&](std::ostream& output) {
        output << x << " divided by " << y << " is ";
        if (quotient) {
            output << *quotient;
        } else {
            output << "undefined";
        }
    });
}

int end_dialogue(Console& console, bool operands_read) noexcept
{
    // A read error too: the next reader would not start where this one
    // stopped.
    const int not_given_back = console.give_back_input();
    if (not_given_back != 0) {
        report(console, "read", not_given_back);
    }
    const bool written = console.write_error() == 0;
    const int closed = console.close_output();
    if (written && closed != 0) {
        report(console, "write", closed);
    }
    return operands_read && not_given_back == 0 && closed == 0 ? 0 : 1;
}
