#pragma once

// Runs a program as a child process, talking to it through pipes.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

struct Outcome {
    std::string out;
    std::string err;
    int status; // exit status; on POSIX, 128 + the signal that ended it
};

class Child {
public:
    // Starts command[0], a path, with the rest as its arguments; throws,
    // with the reason, if it cannot be started.
    // With an output_file, the child's standard output goes there instead of
    // to a pipe.
    explicit Child(const std::vector<std::string>& command, const std::string& output_file = {});
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();

    // Sends input; once the child has closed its end, the rest is dropped.
    void send(std::string_view input);
    void close_input();
    // Closes the reading end of the child's standard output.
    void close_output();

    // Reads standard output until what has arrived ends with `expected`, or
    // until `limit` passes, or the output ends; returns what arrived.
    std::string read_until(
        std::string_view expected, std::chrono::milliseconds limit = std::chrono::seconds(10));
    std::string read_output();
    std::string read_errors();
    int wait();

private:
#ifdef _WIN32
    using Handle = void*;
    static constexpr Handle no_handle = nullptr;
    Handle process_ = no_handle;
#else
    using Handle = int;
    static constexpr Handle no_handle = -1;
    int pid_ = -1;
#endif
    // Reads until the other end is closed, then closes this one.
    static std::string read_to_end(Handle& from);
    // Waits up to `limit` for standard output and appends what arrives;
    // false once the output has ended.
    bool read_within(std::chrono::milliseconds limit, std::string& into);

    Handle in_ = no_handle;
    Handle out_ = no_handle;
    Handle err_ = no_handle;
};

// Sends all of `input`, closes it, and collects everything the child writes.
Outcome run(const std::vector<std::string>& command, std::string_view input);
