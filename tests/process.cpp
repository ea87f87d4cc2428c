#include "process.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

void close_fd(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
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

std::string read_to_end(int& fd)
{
    std::string all;
    while (fd >= 0 && read_some(fd, all)) {}
    close_fd(fd);
    return all;
}

} // namespace

Child::Child(const std::string& program, const std::vector<std::string>& args,
    const std::string& output_file)
{
    // A child that exits early must not kill the test through SIGPIPE; the
    // child itself gets the default back below.
    std::signal(SIGPIPE, SIG_IGN);

    std::array<int, 2> in{-1, -1};
    std::array<int, 2> out{-1, -1};
    std::array<int, 2> err{-1, -1};
    if (::pipe2(in.data(), O_CLOEXEC) != 0 || ::pipe2(err.data(), O_CLOEXEC) != 0) {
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

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawned
        = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    if (spawned != 0) {
        close_fd(in_);
        close_fd(out_);
        close_fd(err_);
        errno = spawned;
        fail("spawn " + program);
    }
    pid_ = pid;
}

Child::~Child()
{
    close_fd(in_);
    close_fd(out_);
    close_fd(err_);
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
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
            fail("write");
        }
        input.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void Child::close_input()
{
    close_fd(in_);
}

std::string Child::read_until(std::string_view expected, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string arrived;
    while (arrived.size() < expected.size()
        || arrived.compare(arrived.size() - expected.size(), expected.size(), expected) != 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd ready{out_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno != EINTR) {
            fail("poll");
        }
        if (polled > 0 && !read_some(out_, arrived)) {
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

int Child::wait()
{
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) {
            fail("waitpid");
        }
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

Outcome run(
    const std::string& program, std::string_view input, const std::vector<std::string>& args)
{
    Child child(program, args);
    child.send(input);
    child.close_input();
    Outcome outcome;
    outcome.out = child.read_output();
    outcome.err = child.read_errors();
    outcome.status = child.wait();
    return outcome;
}
