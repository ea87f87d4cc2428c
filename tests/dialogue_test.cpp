// The built program, run as a process: every byte it writes and its status.

#include "process.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The program just built, or another copy of it (installed or unpacked
// from the package) named by DIVIDE_PROGRAM; for a cross build, started
// through the emulator that runs this test.
std::vector<std::string> command(const std::vector<std::string>& args = {})
{
    std::vector<std::string> words{PROGRAM_EMULATOR};
    const char* other = std::getenv("DIVIDE_PROGRAM");
    words.emplace_back(other != nullptr ? other : BUILT_PROGRAM);
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

// Text lines end as the platform's do.
#ifdef _WIN32
const std::string eol = "\r\n";
#else
const std::string eol = "\n";
#endif

const std::string intro = "This will calculate x / y" + eol;
const std::string ask_x = "What is the value of x?" + eol;
const std::string ask_y = "What is the value of y?" + eol;
const std::string write_error = "divide: write error: ";
const std::string read_error = "divide: read error: ";

std::string reason_line(int error)
{
    return std::strerror(error) + eol;
}

struct Case {
    const char* name;
    std::string input;
    std::string result; // the last line, without its newline
    // Without it, clang warns of the cases that leave it out.
    std::vector<std::string> args = {}; // NOLINT(readability-redundant-member-init)
};

std::ostream& operator<<(std::ostream& out, const Case& c)
{
    return out << c.name;
}

class Dialogue : public testing::TestWithParam<Case> {};

TEST_P(Dialogue, WritesFourLinesAndSucceeds)
{
    const Case& c = GetParam();
    const Outcome outcome = run(command(c.args), c.input);
    EXPECT_EQ(outcome.out, intro + ask_x + ask_y + c.result + eol);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
}

std::string name_of(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

const Case reading[] = {
    {"OnePerLine", "48\n8\n", "48 divided by 8 is 6"},
    {"BothOnOneLine", "6 2\n", "6 divided by 2 is 3"},
    {"NoInput", "", "48 divided by 8 is 6"},
    {"OnlyX", "40\n", "40 divided by 8 is 5"},
    {"OnlyXWithoutNewline", "40", "40 divided by 8 is 5"},
    {"NotANumber", "abc\n", "0 divided by 8 is 0"},
    {"BadYAfterGoodX", "7\nabc\n", "7 divided by 0 is undefined"},
    {"NumberEndsAtLetter", "12x 3\n", "12 divided by 0 is undefined"},
    {"Negatives", "-12\n-4\n", "-12 divided by -4 is 3"},
    {"PlusSign", "+9\n3\n", "9 divided by 3 is 3"},
    {"ZeroByZero", "0\n0\n", "0 divided by 0 is 0"},
    {"WhiteSpace", "\n\n  \t35\n\n \t\n\n7\n", "35 divided by 7 is 5"},
    {"TooLarge", "99999999999\n2\n", "2147483647 divided by 8 is 268435455"},
    {"TooSmall", "-99999999999\n2\n", "-2147483648 divided by 8 is -268435456"},
    {"ArgumentsIgnored", "6\n3\n", "6 divided by 3 is 2", {"--help", "1"}},
};
INSTANTIATE_TEST_SUITE_P(Reading, Dialogue, testing::ValuesIn(reading), name_of);

const Case answers[] = {
    {"Truncated", "7 2\n", "7 divided by 2 is 3"},
    {"TruncatedNegative", "-7 2\n", "-7 divided by 2 is -3"},
    {"OppositeSigns", "6 -3\n", "6 divided by -3 is -2"},
    {"LessThanOne", "1 2\n", "1 divided by 2 is 0"},
    {"ByZero", "5 0\n", "5 divided by 0 is undefined"},
    {"Largest", "2147483647 1\n", "2147483647 divided by 1 is 2147483647"},
    {"Beyond32Bits", "-2147483648 -1\n", "-2147483648 divided by -1 is 2147483648"},
};
INSTANTIATE_TEST_SUITE_P(Answers, Dialogue, testing::ValuesIn(answers), name_of);

// Each prompt must reach the reader before the program waits for its answer.
TEST(DialogueTest, PromptsArriveBeforeEachRead)
{
    Child child(command());
    EXPECT_EQ(child.read_until(intro + ask_x), intro + ask_x);
    child.send("48\n");
    EXPECT_EQ(child.read_until(ask_y), ask_y);
    child.send("8\n");
    child.close_input();
    EXPECT_EQ(child.read_output(), "48 divided by 8 is 6" + eol);
    EXPECT_EQ(child.wait(), 0);
}

TEST(DialogueTest, OutputThatCannotBeWrittenFails)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no device that is always full; ClosedPipe shows the write error";
#else
    Child child(command(), {}, {Stream::file_for_writing, "/dev/full"});
    child.send("6 2\n");
    child.close_input();
    EXPECT_EQ(child.read_errors(), write_error + std::strerror(ENOSPC) + eol);
    EXPECT_EQ(child.wait(), 1);
#endif
}

// The reader of standard output is gone before the program writes its
// answer. On POSIX the platform's default holds: SIGPIPE ends the program,
// silently. Windows has no such signal, so the write fails like any other,
// with whatever reason its C runtime gives.
TEST(DialogueTest, ClosedPipe)
{
    Child child(command());
    child.close_output();
    child.send("6 2\n");
    child.close_input();
#ifdef _WIN32
    const std::string errors = child.read_errors();
    EXPECT_EQ(errors.rfind(write_error, 0), 0U) << errors;
    EXPECT_GT(errors.size(), write_error.size() + eol.size()) << errors;
    EXPECT_EQ(errors.substr(errors.size() - eol.size()), eol) << errors;
    EXPECT_EQ(child.wait(), 1);
#else
    EXPECT_EQ(child.read_errors(), "");
    EXPECT_EQ(child.wait(), 128 + SIGPIPE);
#endif
}

// A stream that cannot be used at all, and the reason the system gives;
// `impossible`, where set, says why this platform cannot have the case.
struct Failure {
    const char* name;
    Stream stream;
    int reason;
    const char* impossible = nullptr;
};

std::ostream& operator<<(std::ostream& out, const Failure& c)
{
    return out << c.name;
}

std::string failure_name(const testing::TestParamInfo<Failure>& info)
{
    return info.param.name;
}

// `line` reports a failure: `prefix`, then the system's text for `error`,
// or for 0 any one reason.
testing::AssertionResult reports(const std::string& line, const std::string& prefix, int error)
{
    const bool prefixed = line.rfind(prefix, 0) == 0;
    const std::string rest = prefixed ? line.substr(prefix.size()) : line;
    const bool one_reason = rest.size() > eol.size() && rest.find('\n') == rest.size() - 1
        && rest.compare(rest.size() - eol.size(), eol.size(), eol) == 0;
    if (prefixed && (error != 0 ? rest == reason_line(error) : one_reason)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
        << "\"" << line << "\" is not \"" << prefix
        << (error != 0 ? reason_line(error) : "<a reason>" + eol) << "\"";
}

#ifdef _WIN32
// Windows' C runtime makes an errno of its own choosing from some of the
// system's errors: wine's msvcrt says "Invalid argument" for a pipe's
// ERROR_NO_DATA, reading or writing. Any reason passes there.
constexpr int posix_only(int /*error*/)
{
    return 0;
}
const char* const no_folder = "Windows opens no folder as a file to read";
const char* const no_socket = "the harness's socket is a Unix socket pair, which Windows has not";
const char* const null_device = "NUL";
#else
constexpr int posix_only(int error)
{
    return error;
}
const char* const no_folder = nullptr;
const char* const no_socket = nullptr;
const char* const null_device = "/dev/null";
#endif

// Standard input that fails, unlike its end, is no input at all: the
// prompts as ever, then the read error with its own reason in place of an
// answer, even where a number or two arrived before it.
class ReadError : public testing::TestWithParam<Failure> {};

TEST_P(ReadError, NoAnswer)
{
    const Failure& c = GetParam();
    if (c.impossible != nullptr) {
        GTEST_SKIP() << c.impossible;
    }
    Child child(command(), c.stream);
    const Outcome outcome = child.outcome();
    EXPECT_EQ(outcome.out, intro + ask_x + ask_y);
    EXPECT_TRUE(reports(outcome.err, read_error, c.reason));
    EXPECT_EQ(outcome.status, 1);
}

const Failure unreadable[] = {
    {"Folder", {Stream::file_for_reading, "/"}, EISDIR, no_folder},
    {"Closed", {Stream::closed}, EBADF},
    {"OpenedForWritingOnly", {Stream::file_for_writing, null_device}, EBADF},
    {"EmptyNonBlockingPipe", {Stream::empty_nonblocking_pipe}, posix_only(EAGAIN)},
    {"ResetAfterBothNumbers", {Stream::socket_then_reset, "100 4"}, ECONNRESET, no_socket},
};
INSTANTIATE_TEST_SUITE_P(Input, ReadError, testing::ValuesIn(unreadable), failure_name);

// The same numbers from a socket closed in order are a whole input.
TEST(DialogueTest, SocketClosedInOrderAnswers)
{
    if (no_socket != nullptr) {
        GTEST_SKIP() << no_socket;
    }
    Child child(command(), {Stream::socket_then_closed, "100 4"});
    const Outcome outcome = child.outcome();
    EXPECT_EQ(outcome.out, intro + ask_x + ask_y + "100 divided by 4 is 25" + eol);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
}

// The first write that fails is reported, with its own reason, and no other.
class WriteError : public testing::TestWithParam<Failure> {};

TEST_P(WriteError, ReportedOnce)
{
    const Failure& c = GetParam();
    Child child(command(), {}, c.stream);
    child.send("6 2\n");
    child.close_input();
    const Outcome outcome = child.outcome();
    EXPECT_TRUE(reports(outcome.err, write_error, c.reason));
    EXPECT_EQ(outcome.status, 1);
}

const Failure unwritable[] = {
    {"Closed", {Stream::closed}, EBADF},
    {"BrokenPipeWithSigpipeIgnored", {Stream::broken_pipe}, posix_only(EPIPE)},
};
INSTANTIATE_TEST_SUITE_P(Output, WriteError, testing::ValuesIn(unwritable), failure_name);

// Both streams fail: each line with its own reason, in the order of the
// failures, here the intro's write before the read of x. Windows has no
// folder to read nor a device that is always full.
TEST(DialogueTest, BothStreamsFail)
{
#ifdef _WIN32
    const Stream in{Stream::file_for_writing, null_device};
    const Stream out{Stream::closed};
    const std::string reasons = write_error + reason_line(EBADF) + read_error + reason_line(EBADF);
#else
    const Stream in{Stream::file_for_reading, "/"};
    const Stream out{Stream::file_for_writing, "/dev/full"};
    const std::string reasons
        = write_error + reason_line(ENOSPC) + read_error + reason_line(EISDIR);
#endif
    Child child(command(), in, out);
    const Outcome outcome = child.outcome();
    EXPECT_EQ(outcome.err, reasons);
    EXPECT_EQ(outcome.status, 1);
}

} // namespace
