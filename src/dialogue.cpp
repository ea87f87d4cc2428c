#include "dialogue.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string_view>

namespace {

// The reason is taken by the caller right after the failing call, before
// anything else can change errno.
void report(std::string_view failed, int reason)
{
    std::cerr << "divide: " << failed << " error: " << std::strerror(reason) << std::endl;
}

// Ends a line begun while standard output was good, and flushes it. A
// write of the line that failed is reported here, with its reason; the
// stream then stays failed and writes nothing more, so no line after it
// begins and the failure is reported once.
void end_line()
{
    std::cout << std::endl;
    if (!std::cout.good()) {
        report("write", errno);
    }
}

void write_line(std::string_view line)
{
    if (std::cout.good()) {
        std::cout << line;
        end_line();
    }
}

// std::cin reads through C's stdin (the two are synchronised by default),
// which gives the stream a failed read(2) as the end of the input and keeps
// the difference in its error indicator.
bool input_readable()
{
    if (std::ferror(stdin) == 0) {
        return true;
    }
    report("read", errno);
    return false;
}

} // namespace

void show_intro()
{
    write_line("This will calculate x / y");
}

bool read_operands(std::int32_t& x, std::int32_t& y)
{
    // The stream's own rules decide what a bad or missing number does to the
    // variable and to the read after it; the dialogue deliberately goes on.
    write_line("What is the value of x?");
    std::cin >> x;
    const bool x_read = input_readable();
    write_line("What is the value of y?");
    std::cin >> y;
    // A read error ends the stream, so after one in x this read took nothing
    // and the error, reported already, is not looked at again.
    return x_read && input_readable();
}

void show_result(std::int32_t x, std::int32_t y, std::optional<std::int64_t> quotient)
{
    if (!std::cout.good()) {
        return;
    }
    std::cout << x << " divided by " << y << " is ";
    if (quotient) {
        std::cout << *quotient;
    } else {
        std::cout << "undefined";
    }
    end_line();
}

int exit_status(bool operands_read)
{
    return operands_read && std::cout.good() ? 0 : 1;
}
