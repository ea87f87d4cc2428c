#include "process.hpp"
#include "process_state.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Reads whatever is there; false at end of output.
bool read_some(int fd, std::string& into)
{
    std::array<char, 4096> buffer{};
    ssize_t got = 0;
    do {
        got = ::read(fd, buffer.data(), buffer.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        fail("read");
    }
    into.append(buffer.data(), static_cast<std::size_t>(got));
    return got > 0;
}

// True once `fd` has something to read, or has ended, within `limit`.
bool ready_within(int fd, std::chrono::milliseconds limit)
{
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(limit.count()));
    if (polled < 0 && errno != EINTR) {
        fail("poll");
    }
    return polled > 0;
}

// `fd`, moved above the standard descriptors, close-on-exec. Where the
// caller runs with some of 0, 1 and 2 closed, a new pipe can get one of
// them: moved, it can never be overwritten by the child's dup2 of another
// stream, nor be its own dup2's target, which would keep close-on-exec.
int above_standard(int fd)
{
    if (fd > STDERR_FILENO) {
        return fd;
    }
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int reason = errno;
    ::close(fd);
    errno = reason;
    if (moved < 0) {
        fail("fcntl");
    }
    return moved;
}

// Writes all of `data`; false if its reader is gone first (EPIPE).
bool write_all(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t sent = ::write(fd, data.data(), data.size());
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EPIPE) {
                return false;
            }
            fail("write");
        }
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// The child's environment: this one's, but for LD_PRELOAD where the child
// must start with a descriptor closed. A library preloaded into every
// process (libfaketime, as reprotest runs the build) can open a file before
// main and so take that descriptor.
std::vector<char*> environment(bool closes_a_descriptor)
{
    constexpr std::string_view preload = "LD_PRELOAD=";
    std::vector<char*> env;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (!closes_a_descriptor
            || std::string_view(*variable).substr(0, preload.size()) != preload) {
            env.push_back(*variable);
        }
    }
    env.push_back(nullptr);
    return env;
}

// Where temporary files go: TMPDIR, as the shell's mktemp has it.
std::string temporary_folder()
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/";
}

// The state of a process, as the letter of /proc/<pid>/stat: R running,
// S asleep, waiting for something, T stopped.
char state_of(pid_t pid)
{
    const std::optional<char> state = process_state(pid);
    if (!state) {
        throw std::runtime_error("no state of process " + std::to_string(pid) + " in /proc");
    }
    return *state;
}

} // namespace

Child::Ends Child::pipe_ends(bool child_reads, bool nonblocking)
{
    std::array<int, 2> ends{-1, -1};
    if (::pipe2(ends.data(), O_CLOEXEC | (nonblocking ? O_NONBLOCK : 0)) != 0) {
        fail("pipe");
    }
    return {above_standard(ends[child_reads ? 0 : 1]), above_standard(ends[child_reads ? 1 : 0])};
}

Child::Ends Child::file_ends(const std::string& path, bool for_writing)
{
    const int fd = ::open(path.c_str(), (for_writing ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        fail("open " + path);
    }
    return {above_standard(fd), no_handle};
}

Child::Ends Child::socket_ends(const std::string& sent, bool reset)
{
    std::array<int, 2> ends{-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0) {
        fail("socketpair");
    }
    const int theirs = above_standard(ends[1]);
    // A Unix socket closed with data of its own unread resets the
    // connection: its peer reads what was sent, then gets ECONNRESET,
    // whenever it reads.
    if ((reset && !write_all(theirs, "?")) || !write_all(ends[0], sent)) {
        fail("write");
    }
    ::close(ends[0]);
    return {theirs, no_handle};
}

Child::Ends Child::socket_with_timeouts_ends(const std::string& filler)
{
    std::array<int, 2> ends{-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0) {
        fail("socketpair");
    }
    const Ends made{above_standard(ends[1]), above_standard(ends[0])};
    // With a timeout, Linux ends an interrupted wait in the socket with
    // EINTR instead of restarting it. This one never passes.
    const timeval timeout{3600, 0};
    for (const int option : {SO_RCVTIMEO, SO_SNDTIMEO}) {
        if (::setsockopt(made.child, SOL_SOCKET, option, &timeout, sizeof timeout) != 0) {
            fail("setsockopt");
        }
    }
    if (!filler.empty()) {
        // The smallest buffer the system allows, filled to its end.
        const int smallest = 1;
        if (::setsockopt(made.child, SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest) != 0) {
            fail("setsockopt");
        }
        ssize_t sent = 0;
        do {
            sent = ::send(made.child, filler.data(), filler.size(), MSG_DONTWAIT);
        } while (sent > 0);
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            fail("send");
        }
    }
    return made;
}

std::string no_pseudo_terminal()
{
    const int controller = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (controller < 0) {
        return std::string("no pseudo-terminal can be opened here: posix_openpt: ")
            + std::strerror(errno);
    }
    ::close(controller);
    return {};
}

Child::Ends Child::terminal_ends(Stream::Kind kind)
{
    const int controller = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (controller < 0) {
        fail("posix_openpt");
    }
    const Ends made{-1, above_standard(controller)};
    const char* name
        = ::grantpt(made.ours) == 0 && ::unlockpt(made.ours) == 0 ? ::ptsname(made.ours) : nullptr;
    const int nonblocking = kind == Stream::nonblocking_terminal ? O_NONBLOCK : 0;
    const int terminal
        = name == nullptr ? -1 : ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | nonblocking);
    if (terminal < 0) {
        const int reason = errno;
        ::close(made.ours);
        errno = reason;
        fail("pseudo-terminal");
    }
    if (kind == Stream::hung_up_terminal) {
        ::close(made.ours);
        return {above_standard(terminal), no_handle};
    }
    return {above_standard(terminal), made.ours};
}

Child::Ends Child::shared_ends(const SharedFile& file)
{
    const int copy = ::fcntl(file.handle_, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (copy < 0) {
        fail("fcntl");
    }
    return {copy, no_handle};
}

SharedFile::SharedFile(const std::string& text)
    : path_(temporary_folder() + "divide-shared-XXXXXX")
{
    const int made = ::mkstemp(path_.data());
    if (made < 0) {
        fail("mkstemp " + path_);
    }
    handle_ = made;
    if (!write_all(made, text) || ::lseek(made, 0, SEEK_SET) != 0) {
        fail("write " + path_);
    }
}

SharedFile::~SharedFile()
{
    ::close(handle_);
    ::unlink(path_.c_str());
}

// Not const: it moves the offset the children share.
std::string SharedFile::rest() // NOLINT(readability-make-member-function-const)
{
    std::string all;
    while (read_some(handle_, all)) {}
    return all;
}

void Child::close(int& handle)
{
    if (handle >= 0) {
        ::close(handle);
        handle = -1;
    }
}

Child::Child(const std::vector<std::string>& command, const Stream& in, const Stream& out)
{
    // A child that exits early must not kill the test through SIGPIPE; the
    // child itself gets the default back below, unless its output is a
    // broken pipe, which is there to show a write error.
    std::signal(SIGPIPE, SIG_IGN);

    const Ends input = make_ends(in, true);
    const Ends output = make_ends(out, false);
    const Ends errors = make_ends({}, false);
    // The child writes to it only if its exec fails.
    const Ends exec_error = pipe_ends(false, false);

    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const auto& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    const std::vector<char*> env = environment(input.child < 0 || output.child < 0);

    // fork and exec rather than posix_spawn: under an emulator a failed
    // exec can look like a child that ran and exited 127, so the child
    // reports the reason itself through a pipe that a good exec closes.
    const pid_t pid = ::fork();
    if (pid < 0) {
        fail("fork");
    }
    if (pid == 0) {
        // Every end is above 2, so each dup2 makes a descriptor without
        // close-on-exec and overwrites no other end.
        const std::array<int, 3> ends{input.child, output.child, errors.child};
        for (int target = STDIN_FILENO; target <= STDERR_FILENO; ++target) {
            const int end = ends.at(static_cast<std::size_t>(target));
            if (end < 0) {
                ::close(target);
            } else {
                ::dup2(end, target);
            }
        }
        if (out.kind != Stream::broken_pipe) {
            ::signal(SIGPIPE, SIG_DFL);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(argv[0], argv.data(), env.data());
        const int reason = errno;
        [[maybe_unused]] const auto written = ::write(exec_error.child, &reason, sizeof reason);
        ::_exit(127);
    }
    pid_ = pid;
    for (int end : {input.child, output.child, errors.child, exec_error.child}) {
        close(end);
    }
    in_ = input.ours;
    out_ = output.ours;
    err_ = errors.ours;

    // The report, or the end of the pipe at a good exec, must come in time:
    // a child that hangs before its exec would otherwise hang the test.
    const bool reported = ready_within(exec_error.ours, time_left());
    int reason = 0;
    ssize_t got = 0;
    if (reported) {
        do {
            got = ::read(exec_error.ours, &reason, sizeof reason);
        } while (got < 0 && errno == EINTR);
    }
    ::close(exec_error.ours);
    if (!reported || got == sizeof reason) {
        stop();
        if (!reported) {
            throw std::runtime_error("cannot start " + command.front() + ": no exec within "
                + std::to_string(lifetime.count()) + " s");
        }
        errno = reason;
        fail("cannot start " + command.front());
    }
}

void Child::stop()
{
    close(in_);
    close(out_);
    close(err_);
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

// Not const: it changes what the child sees.
void Child::send(std::string_view input) // NOLINT(readability-make-member-function-const)
{
    // False when the child is gone: its outcome tells the rest.
    [[maybe_unused]] const bool taken = write_all(in_, input);
}

void Child::await_state(char state, const char* what)
{
    for (char now = state_of(pid_); now != state; now = state_of(pid_)) {
        if (now == 'Z') {
            throw std::runtime_error(std::string("the child ended before it was ") + what);
        }
        if (time_left().count() <= 0) {
            throw std::runtime_error(std::string("the child was never ") + what + " within "
                + std::to_string(lifetime.count()) + " s");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Child::await_asleep()
{
    await_state('S', "asleep");
}

void Child::stop_and_continue()
{
    await_asleep();
    ::kill(pid_, SIGSTOP);
    await_state('T', "stopped");
    ::kill(pid_, SIGCONT);
}

bool Child::read_within(int from, std::chrono::milliseconds limit, std::string& into)
{
    return !ready_within(from, limit) || read_some(from, into);
}

std::optional<int> Child::wait_within(std::chrono::milliseconds limit)
{
    // waitpid has no timeout: look, and sleep a little between looks.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t ended = ::wait4(pid_, &status, WNOHANG, &usage);
        if (ended == pid_) {
            break;
        }
        if (ended < 0 && errno != EINTR) {
            fail("waitpid");
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    pid_ = -1;
    cpu_ = std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
