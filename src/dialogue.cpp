#include "dialogue.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

namespace {

// The reason is taken by the caller right after the failing call, before
// anything else can change errno.
void report(std::string_view failed, int reason)
{
    std::cerr << "divide: " << failed << " error: " << std::strerror(reason) << std::endl;
}

// Writes one line and flushes it. The line whose write fails is reported
// there; the stream then stays failed and writes nothing more.
void write_line(std::string_view line)
{
    if (!std::cout.good()) {
        return;
    }
    std::cout << line << std::endl;
    if (!std::cout.good()) {
        report("write", errno);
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
    write_line(std::to_string(x) + " divided by " + std::to_string(y) + " is "
        + (quotient ? std::to_string(*quotient) : "undefined"));
}

int exit_status(bool operands_read)
{
    return operands_read && std::cout.good() ? 0 : 1;
}
