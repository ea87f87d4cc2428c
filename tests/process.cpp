#include "process.hpp"

// What is the same on every platform.

std::string Child::read_until(std::string_view expected, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string arrived;
    while (arrived.size() < expected.size()
        || arrived.compare(arrived.size() - expected.size(), expected.size(), expected) != 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !read_within(left, arrived)) {
            break;
        }
    }
    return arrived;
}

std::string Child::read_output()
{
    return read_to_end(out_);
}

std::string Child::read_errors()
{
    return read_to_end(err_);
}

Outcome run(const std::vector<std::string>& command, std::string_view input)
{
    Child child(command);
    child.send(input);
    child.close_input();
    Outcome outcome;
    outcome.out = child.read_output();
    outcome.err = child.read_errors();
    outcome.status = child.wait();
    return outcome;
}
