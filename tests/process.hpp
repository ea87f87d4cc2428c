#pragma once

// Runs a program as a child process, talking to it through pipes. Every wait
// has a deadline: a child that hangs fails the test, with what it wrote, and
// is killed.

#include <chrono>
#include <optional>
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
    // How long a child may take from its start to its end, worst cases
    // under an emulator included.
    static constexpr std::chrono::seconds lifetime{120};

    // Starts command[0], a path, with the rest as its arguments; throws,
    // with the reason, if it cannot be started.
#ifdef _WIN32
    explicit Child(const std::vector<std::string>& command);
#else
    // With an output_file, the child's standard output goes there instead of
    // to a pipe.
    explicit Child(const std::vector<std::string>& command, const std::string& output_file = {});
#endif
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
    // Read until the stream ends, or throw, with what arrived, at the deadline.
    std::string read_output();
    std::string read_errors();
    // The exit status; throws at the deadline.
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
    std::string read_to_end(Handle& from, const char* name);
    [[nodiscard]] std::chrono::milliseconds time_left() const;
    // Waits up to `limit` for output on `from` and appends what arrives;
    // false once that output has ended.
    static bool read_within(Handle from, std::chrono::milliseconds limit, std::string& into);
    // The exit status, if the child ends within `limit`.
    std::optional<int> wait_within(std::chrono::milliseconds limit);
    // Closes every pipe and kills the child, if one was started.
    void stop();
    static void close(Handle& handle);

    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + lifetime;
    Handle in_ = no_handle;
    Handle out_ = no_handle;
    Handle err_ = no_handle;
};

// Sends all of `input`, closes it, and collects everything the child writes.
Outcome run(const std::vector<std::string>& command, std::string_view input);
