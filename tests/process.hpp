#pragma once

// Runs a program as a child process, talking to it through pipes.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

struct Outcome {
    std::string out;
    std::string err;
    int status; // exit status, or 128 + signal number
};

class Child {
public:
    // With an output_file, the child's standard output goes there instead
    // of to a pipe.
    explicit Child(const std::string& program, const std::vector<std::string>& args = {},
        const std::string& output_file = {});
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    void send(std::string_view input);
    void close_input();

    // Reads standard output until what has arrived ends with `expected`, or
    // until `limit` passes, or the output ends; returns what arrived.
    std::string read_until(
        std::string_view expected, std::chrono::milliseconds limit = std::chrono::seconds(10));
    std::string read_output();
    std::string read_errors();
    int wait();

private:
    int pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
};

// Sends all of `input`, closes it, and collects everything the child writes.
Outcome run(
    const std::string& program, std::string_view input, const std::vector<std::string>& args = {});
