#include "dialogue.hpp"

#include <cstring>
#include <iostream>
#include <string_view>

namespace {

void report(std::string_view failed, int reason)
{
    std::cerr << "divide: " << failed << " error: " << std::strerror(reason) << std::endl;
}

// Ends a line begun while standard output was good, and flushes it. A
// write of the line that failed is reported here, with its reason; the
// stream then stays failed and writes nothing more, so no line after it
// begins and the failure is reported once.
void end_line(const Console& console)
{
    std::cout << std::endl;
    if (console.write_error() != 0) {
        report("write", console.write_error());
    }
}

void write_line(const Console& console, std::string_view line)
{
    if (console.write_error() == 0) {
        std::cout << line;
        end_line(console);
    }
}

// The stream takes a failed read for the end of the input; the console
// keeps the difference.
bool input_readable(const Console& console)
{
    if (console.read_error() == 0) {
        return true;
    }
    report("read", console.read_error());
    return false;
}

} // namespace

void show_intro(const Console& console) noexcept
{
    write_line(console, "This will calculate x / y");
}

bool read_operands(const Console& console, std::int32_t& x, std::int32_t& y) noexcept
{
    // The stream's own rules decide what a bad or missing number does to the
    // variable and to the read after it; the dialogue deliberately goes on.
    write_line(console, "What is the value of x?");
    std::cin >> x;
    const bool x_read = input_readable(console);
    write_line(console, "What is the value of y?");
    std::cin >> y;
    // A read error ends the stream, so after one in x this read took nothing
    // and the error, reported already, is not looked at again.
    return x_read && input_readable(console);
}

void show_result(const Console& console, std::int32_t x, std::int32_t y,
    std::optional<std::int64_t> quotient) noexcept
{
    if (console.write_error() != 0) {
        return;
    }
    std::cout << x << " divided by " << y << " is ";
    if (quotient) {
        std::cout << *quotient;
    } else {
        std::cout << "undefined";
    }
    end_line(console);
}

int end_dialogue(Console& console, bool operands_read) noexcept
{
    const bool written = console.write_error() == 0;
    const int closed = console.close_output();
    if (written && closed != 0) {
        report("write", closed);
    }
    return operands_read && closed == 0 ? 0 : 1;
}
