#include "process.hpp"

// What is the same on every platform.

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
