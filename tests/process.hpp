#pragma once

// Runs a program as a child process, talking to it through pipes. Every wait
// has a deadline: a child that hangs fails the test, with what it wrote, and
// is killed.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class SharedFile;

// What one of the child's standard streams is, where it is not the usual
// pipe to this process. The kinds a platform cannot make throw.
struct Stream {
    enum Kind {
        pipe, // to or from this process: send(), read_output()
        closed, // none: the child starts with that descriptor closed
        file_for_reading, // `text`, a path, opened for reading only
        file_for_writing, // `text`, a path, opened for writing only
        empty_nonblocking_pipe, // non-blocking, nothing in it, its writer kept open
        broken_pipe, // no reader; on POSIX the child inherits SIGPIPE ignored
        socket_then_closed, // a connected socket: its peer sent `text` and closed
        socket_then_reset, // likewise, but the peer reset the connection instead
        // A connected socket to this process, used as a pipe is; the child's
        // end has receive and send timeouts (SO_RCVTIMEO, SO_SNDTIMEO), so a
        // wait in it that a stop interrupts ends in EINTR.
        socket_with_timeouts,
        // The same for output, its buffer filled with copies of `text`
        // before the child starts: the child's first write waits.
        full_socket_with_timeouts,
        // A pseudo-terminal whose other side is this process's, used as a
        // pipe is: send() types, close_input() hangs the terminal up. It is
        // not the child's controlling terminal, so the hang-up sends no SIGHUP.
        terminal,
        // A pseudo-terminal whose other side was closed before the child
        // starts: a terminal that hung up.
        hung_up_terminal,
        // A pseudo-terminal opened non-blocking, with nothing typed on it.
        nonblocking_terminal,
        // `file`'s, given to the child as it is.
        shared_file,
    };
    // Not explicit: {Stream::closed} names one.
    Stream(Kind stream_kind = pipe, std::string stream_text = {})
        : kind(stream_kind)
        , text(std::move(stream_text))
    {
    }
    Kind kind;
    std::string text;
    const SharedFile* file = nullptr;
};

// A temporary file that holds `text`, open for reading from its start and
// removed at the end. Every child it is given to (stream()) reads through
// the same open file, so each goes on where the one before it left off, as
// the children of a shell's `{ divide; divide; } <file` do; rest() reads
// what they all left.
class SharedFile {
public:
    explicit SharedFile(const std::string& text);
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;
    ~SharedFile();
    [[nodiscard]] Stream stream() const;
    std::string rest();

private:
    friend class Child;
    std::string path_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int handle_ = -1;
#endif
};

struct Outcome {
    std::string out;
    std::string err;
    int status; // exit status; on POSIX, 128 + the signal that ended it
    std::chrono::microseconds cpu; // the child's processor time, user and system
};

class Child {
public:
    // How long a child may take from its start to its end, worst cases
    // under an emulator included.
    static constexpr std::chrono::seconds lifetime{120};

    // Starts command[0], a path, with the rest as its arguments, and with
    // its standard input and output as given; throws, with the reason, if it
    // cannot be started. Standard error is always a pipe.
    explicit Child(
        const std::vector<std::string>& command, const Stream& in = {}, const Stream& out = {});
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
    // The same for standard error.
    std::string read_errors_until(
        std::string_view expected, std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Read until the stream ends, or throw, with what arrived, at the deadline.
    std::string read_output();
    std::string read_errors();
    // Returns once the child sleeps, waiting on a stream; POSIX only.
    void await_asleep();
    // Once the child sleeps, stops it and continues it, as job control or a
    // debugger does; POSIX only.
    void stop_and_continue();
    // The exit status; throws at the deadline.
    int wait();
    // Both outputs to their ends, then the exit status.
    Outcome outcome();

private:
#ifdef _WIN32
    using Handle = void*;
    static constexpr Handle no_handle = nullptr;
    Handle process_ = no_handle;
#else
    using Handle = int;
    static constexpr Handle no_handle = -1;
    int pid_ = -1;
    // Returns once the child is in `state`, as /proc names it (S asleep,
    // T stopped), or throws, saying it was never `what`.
    void await_state(char state, const char* what);
#endif
    // One of the child's standard streams: the end the child gets (none:
    // it starts with that stream closed), and this process's, if it keeps one.
    struct Ends {
        Handle child = no_handle;
        Handle ours = no_handle;
    };
    static Ends make_ends(const Stream& stream, bool child_reads);
    // What each platform makes them of.
    static Ends pipe_ends(bool child_reads, bool nonblocking);
    static Ends file_ends(const std::string& path, bool for_writing);
    static Ends socket_ends(const std::string& sent, bool reset);
    static Ends socket_with_timeouts_ends(const std::string& filler);
    static Ends terminal_ends(Stream::Kind kind);
    static Ends shared_ends(const SharedFile& file);

    std::string read_to_end(Handle& from, const char* name);
    std::string read_until(Handle from, std::string_view expected, std::chrono::milliseconds limit);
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
    std::chrono::microseconds cpu_{0}; // once the child has ended
    Handle in_ = no_handle;
    Handle out_ = no_handle;
    Handle err_ = no_handle;
};

// Why this machine can open no pseudo-terminal (posix_openpt fails, as in a
// chroot without /dev/pts), or empty where it can.
std::string no_pseudo_terminal();

// Sends all of `input`, closes it, and collects everything the child writes.
Outcome run(const std::vector<std::string>& command, std::string_view input);
