#include "process.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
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

} // namespace

void Child::close(int& handle)
{
    if (handle >= 0) {
        ::close(handle);
        handle = -1;
    }
}

Child::Child(const std::vector<std::string>& command, const std::string& output_file)
{
    // A child that exits early must not kill the test through SIGPIPE; the
    // child itself gets the default back below.
    std::signal(SIGPIPE, SIG_IGN);

    std::array<int, 2> in{-1, -1};
    std::array<int, 2> out{-1, -1};
    std::array<int, 2> err{-1, -1};
    std::array<int, 2> exec_error{-1, -1};
    if (::pipe2(in.data(), O_CLOEXEC) != 0 || ::pipe2(err.data(), O_CLOEXEC) != 0
        || ::pipe2(exec_error.data(), O_CLOEXEC) != 0) {
        fail("pipe");
    }
    if (output_file.empty()) {
        if (::pipe2(out.data(), O_CLOEXEC) != 0) {
            fail("pipe");
        }
    } else {
        out[1] = ::open(output_file.c_str(), O_WRONLY | O_CLOEXEC);
        if (out[1] < 0) {
            fail("open " + output_file);
        }
    }

    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const auto& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);

    // fork and exec rather than posix_spawn: under an emulator a failed
    // exec can look like a child that ran and exited 127, so the child
    // reports the reason itself through a pipe that a good exec closes.
    const pid_t pid = ::fork();
    if (pid < 0) {
        fail("fork");
    }
    if (pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execv(argv[0], argv.data());
        const int reason = errno;
        [[maybe_unused]] const auto written = ::write(exec_error[1], &reason, sizeof reason);
        ::_exit(127);
    }
    pid_ = pid;
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    ::close(exec_error[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];

    // The report, or the end of the pipe at a good exec, must come in time:
    // a child that hangs before its exec would otherwise hang the test.
    const bool reported = ready_within(exec_error[0], time_left());
    int reason = 0;
    ssize_t got = 0;
    if (reported) {
        do {
            got = ::read(exec_error[0], &reason, sizeof reason);
        } while (got < 0 && errno == EINTR);
    }
    ::close(exec_error[0]);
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

Child::~Child()
{
    stop();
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
    while (!input.empty()) {
        const ssize_t sent = ::write(in_, input.data(), input.size());
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EPIPE) {
                return; // the child is gone; its outcome tells the rest
            }
            fail("write");
        }
        input.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void Child::close_input()
{
    close(in_);
}

void Child::close_output()
{
    close(out_);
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
    for (;;) {
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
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
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
