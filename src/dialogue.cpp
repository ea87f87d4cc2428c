#include "dialogue.hpp"

#include <cerrno>
#include <cstring>
#include <iostream>

void show_intro()
{
    std::cout << "This will calculate x / y" << std::endl;
}

void read_operands(std::int32_t& x, std::int32_t& y)
{
    // The stream's own rules decide what a bad or missing number does to the
    // variable and to the read after it; the dialogue deliberately goes on.
    std::cout << "What is the value of x?" << std::endl;
    std::cin >> x;
    std::cout << "What is the value of y?" << std::endl;
    std::cin >> y;
}

void show_result(std::int32_t x, std::int32_t y, std::optional<std::int64_t> quotient)
{
    std::cout << x << " divided by " << y << " is ";
    if (quotient) {
        std::cout << *quotient;
    } else {
        std::cout << "undefined";
    }
    std::cout << std::endl;
}

int finish_output()
{
    // Once a write fails the stream stays bad and writes no more, so errno
    // still holds that write's reason; only a failing read of a closed
    // standard input could have replaced it since.
    if (std::cout.flush()) {
        return 0;
    }
    const int reason = errno;
    std::cerr << "divide: write error: " << std::strerror(reason) << std::endl;
    return 1;
}
