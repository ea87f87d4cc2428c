#include "dialogue.hpp"

#include <cstring>
#include <ostream>
#include <string_view>

namespace {

void report(Console& console, std::string_view failure, int reason)
{
    std::ostream& errors = console.errors();
    errors << "divide: " << failure << ": ";
    // The C library may have no text to give, as for a reason it does not
    // know when it cannot allocate one: the line still ends, with the number.
    if (const char* text = std::strerror(reason); text != nullptr) {
        errors << text;
    } else {
        errors << reason;
    }
    errors << std::endl;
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
        report(console, "write error", console.write_error());
    }
}

void write_line(Console& console, std::string_view line)
{
    write_formatted_line(console, [line](std::ostream& output) { output << line; });
}

// Writes a prompt; false once standard output has failed, here or before
// (the intro): then no answer can be shown, so nothing more is read, and the
// input stays where it stands for the next reader.
bool asked(Console& console, std::string_view prompt)
{
    write_line(console, prompt);
    return console.write_error() == 0;
}

// Whether standard input could be read; if not, the read error is
// reported. The stream takes a failed read for the end of the input; the
// console keeps the difference.
bool input_was_read(Console& console)
{
    if (console.read_error() == 0) {
        return true;
    }
    report(console, "read error", console.read_error());
    return false;
}

// Reads one operand, then gives back what was read and not taken: from
// then on, while the program writes, counts or may be ended (a time limit,
// SIGPIPE on the next prompt), a later reader of the file finds the rest.
// A failed give-back is reported once, as nothing is given back after it.
void read_operand(Console& console, std::int32_t& operand)
{
    console.input() >> operand;
    const bool failed_before = console.give_back_error() != 0;
    console.give_back_input();
    if (!failed_before && console.give_back_error() != 0) {
        report(console, "unread input not given back", console.give_back_error());
    }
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
    if (!asked(console, "What is the value of x?")) {
        return std::nullopt;
    }
    read_operand(console, operands.x);
    const bool x_read = input_was_read(console);
    if (!asked(console, "What is the value of y?")) {
        return std::nullopt;
    }
    read_operand(console, operands.y);
    // A read error ends the stream, so after one in x this read took nothing
    // and the error, reported already, is not looked at again.
    if (x_read && input_was_read(console)) {
        return operands;
    }
    return std::nullopt;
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

int end_dialogue(Console& console) noexcept
{
    const bool written = console.write_error() == 0;
    const int closed = console.close_output();
    if (written && closed != 0) {
        report(console, "write error", closed);
    }
    const bool read = console.read_error() == 0 && console.give_back_error() == 0;
    return read && closed == 0 ? 0 : 1;
}
