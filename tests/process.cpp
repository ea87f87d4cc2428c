/*
 * Carries a child's streams from creation to collected result, leaving the making of pipes,
 * reading and process control to functions each platform defines. A single deadline, set when the
 * child object is made, bounds the reads and the wait here. Handles double as state: a closed one
 * becomes no_handle, which later reads to the end take as nothing to read. Output is drained
 * before the wait, since a child blocked on a full pipe could not exit.
 */
#include "process.hpp"

#include <stdexcept>

// What is the same on every platform.

Child::~Child()
{
    // After a successful wait() on POSIX no process id is left, so this only closes handles;
    // otherwise it kills and reaps the child.
    stop();
}

void Child::close_input()
{
    close(in_);
}

void Child::close_output()
{
    close(out_);
}

std::chrono::milliseconds Child::time_left() const
{
    // Negative once the deadline has passed; a remainder under 1 ms truncates to 0, which callers
    // also take as expired.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline_ - std::chrono::steady_clock::now());
}

std::string Child::read_until(std::string_view expected, std::chrono::milliseconds limit)
{
    return read_until(out_, expected, limit);
}

std::string Child::read_errors_until(std::string_view expected, std::chrono::milliseconds limit)
{
    return read_until(err_, expected, limit);
}

std::string Child::read_until(
    Handle from, std::string_view expected, std::chrono::milliseconds limit)
{
    const auto deadline = std::min(deadline_, std::chrono::steady_clock::now() + limit);
    std::string arrived;
    // Only the tail is compared: for "ab", "xab" ends the loop, but "xabc" arriving in one read
    // does not. An empty `expected` returns at once.
    while (arrived.size() < expected.size()
        || arrived.compare(arrived.size() - expected.size(), expected.size(), expected) != 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // A read that times out still returns true, so the next round's time check ends the loop.
        if (left.count() <= 0 || !read_within(from, left, arrived)) {
            break;
        }
    }
    return arrived;
}

Child::Ends Child::make_ends(const Stream& stream, bool child_reads)
{
    switch (stream.kind) {
    case Stream::pipe:
        return pipe_ends(child_reads, false);
    case Stream::closed:
        return {};
    case Stream::file_for_reading:
    case Stream::file_for_writing:
        return file_ends(stream.text, stream.kind == Stream::file_for_writing);
    case Stream::empty_nonblocking_pipe:
        return pipe_ends(child_reads, true);
    case Stream::broken_pipe: {
        Ends ends = pipe_ends(child_reads, false);
        // Closing also resets `ours`, so the caller gets no stale handle.
        close(ends.ours);
        return ends;
    }
    case Stream::socket_then_closed:
    case Stream::socket_then_reset:
        return socket_ends(stream.text, stream.kind == Stream::socket_then_reset);
    case Stream::socket_with_timeouts:
        return socket_with_timeouts_ends({});
    case Stream::full_socket_with_timeouts:
        return socket_with_timeouts_ends(stream.text);
    case Stream::shared_file:
        return shared_ends(*stream.file);
    case Stream::terminal:
    case Stream::hung_up_terminal:
    case Stream::nonblocking_terminal:
        return terminal_ends(stream.kind);
    }
    throw std::logic_error("unknown kind of stream");
}

std::string Child::read_to_end(Handle& from, const char* name)
{
    std::string all;
    if (from == no_handle) {
        return all; // not a pipe to this process
    }
    for (;;) {
        const auto left = time_left();
        if (left.count() <= 0) {
            throw std::runtime_error("the child's " + std::string(name) + " did not end within "
                + std::to_string(lifetime.count()) + " s; it wrote: \"" + all + "\"");
        }
        if (!read_within(from, left, all)) {
            break;
        }
    }
    close(from);
    return all;
}

std::string Child::read_output()
{
    return read_to_end(out_, "standard output");
}

std::string Child::read_errors()
{
    return read_to_end(err_, "standard error");
}

int Child::wait()
{
    // Clamped to 0, so a child that has already ended is still collected after the deadline.
    const auto status = wait_within(std::max(time_left(), std::chrono::milliseconds(0)));
    if (!status) {
        throw std::runtime_error(
            "the child did not end within " + std::to_string(lifetime.count()) + " s");
    }
    return *status;
}

Outcome Child::outcome()
{
    Outcome outcome;
    outcome.out = read_output();
    outcome.err = read_errors();
    outcome.status = wait();
    // Must follow wait(), which fills cpu_.
    outcome.cpu = cpu_;
    return outcome;
}

Stream SharedFile::stream() const
{
    Stream given(Stream::shared_file);
    // Only a pointer is kept: the SharedFile must outlive the stream's use.
    given.file = this;
    return given;
}

Outcome run(const std::vector<std::string>& command, std::string_view input)
{
    Child child(command);
    child.send(input);
    // A child that reads to the end of its input would otherwise never finish.
    child.close_input();
    return child.outcome();
}
