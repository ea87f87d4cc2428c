// The built program, run as a process: every byte it writes and its status.

#include "console.hpp"
#include "dialogue_cases.hpp"
#include "process.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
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

// The program's command after the words of another that starts it.
std::vector<std::string> started_by(std::vector<std::string> launcher)
{
    const std::vector<std::string> program = command();
    launcher.insert(launcher.end(), program.begin(), program.end());
    return launcher;
}

// A case's own name, for the cases of a table.
template <typename Table>
std::string named(const testing::TestParamInfo<Table>& info)
{
    return info.param.name;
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
// How a test that this platform cannot make begins its reason for skipping:
// CI accepts those skips, and no other, on a cross build or Windows.
const char* const cannot_be_made = "cannot be made here: ";

std::string reason_line(int error)
{
    return std::strerror(error) + eol;
}

// Standard output that takes no byte, and the reason a write to it fails.
struct Unwritable {
    Stream stream;
    int reason;
};
#ifdef _WIN32
const Unwritable unwritable_output{{Stream::closed}, EBADF};
#else
const Unwritable unwritable_output{{Stream::file_for_writing, "/dev/full"}, ENOSPC};
#endif

#ifndef _WIN32
// A file of its own that holds `text`, removed at the end: the same case
// may run in several builds at once.
class TempFile {
public:
    explicit TempFile(const std::string& text)
        : path_(testing::TempDir() + "divide-input-XXXXXX")
    {
        const int made = ::mkstemp(path_.data());
        if (made < 0) {
            throw std::runtime_error(path_ + ": " + std::strerror(errno));
        }
        ::close(made);
        std::ofstream(path_, std::ios::binary) << text;
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile()
    {
        std::remove(path_.c_str());
    }
    [[nodiscard]] const std::string& path() const
    {
        return path_;
    }

private:
    std::string path_;
};
#endif

struct Case {
    std::string name;
    std::string input;
    std::string result; // the last line, without its newline
    std::vector<std::string> args;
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

// The cases come from tests/dialogue_cases.txt, whose notes say how a line
// reads.
std::vector<std::string> fields_of(std::string_view line)
{
    std::vector<std::string> fields;
    for (std::size_t bar = line.find('|'); bar != std::string_view::npos; bar = line.find('|')) {
        fields.emplace_back(line.substr(0, bar));
        line.remove_prefix(bar + 1);
    }
    fields.emplace_back(line);
    return fields;
}

// The input's escapes, as printf %b reads them; the table uses no others.
std::string unescaped(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        const char next = i + 1 < text.size() ? text[++i] : '\0';
        if (next == 'n') {
            out += '\n';
        } else if (next == 't') {
            out += '\t';
        } else if (next == '\\') {
            out += '\\';
        } else {
            throw std::runtime_error(
                R"(dialogue_cases.txt: an escape other than \n, \t or \\ in )" + text);
        }
    }
    return out;
}

// The cases of one suite, Reading or Answers; a line of neither, or not of
// five fields, is a fault of the table.
std::vector<Case> cases_of(const std::string& suite)
{
    std::vector<Case> cases;
    std::istringstream table{std::string(dialogue_cases_text)};
    for (std::string line; std::getline(table, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::vector<std::string> fields = fields_of(line);
        if (fields.size() != 5 || (fields[0] != "Reading" && fields[0] != "Answers")) {
            throw std::runtime_error("dialogue_cases.txt: not a case: " + line);
        }
        if (fields[0] != suite) {
            continue;
        }
        std::vector<std::string> args;
        std::istringstream words(fields[4]);
        for (std::string word; words >> word;) {
            args.push_back(word);
        }
        cases.push_back({fields[1], unescaped(fields[2]), fields[3], args});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Reading, Dialogue, testing::ValuesIn(cases_of("Reading")), named<Case>);
INSTANTIATE_TEST_SUITE_P(Answers, Dialogue, testing::ValuesIn(cases_of("Answers")), named<Case>);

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

// A failed write is reported the moment it happens, and then nothing more
// is read, as no answer could be shown: the program ends without waiting
// for input that has not come (a terminal's, here a pipe held open).
TEST(DialogueTest, NoReadAfterAFailedWrite)
{
    const std::string reported = write_error + reason_line(unwritable_output.reason);
    Child child(command(), {}, unwritable_output.stream);
    EXPECT_EQ(child.read_errors_until(reported), reported);
    EXPECT_EQ(child.wait(), 1);
    child.close_input();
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
const char* const no_folder = "cannot be made here: Windows opens no folder as a file to read";
const char* const no_socket = "cannot be made here: the harness's socket is a Unix socket pair, "
                              "which Windows has not";
const char* const no_stop = "cannot be made here: Windows stops no process as job control does, "
                            "and no call of its C runtime ends in EINTR";
const char* const null_device = "NUL";
const char* const no_full_device = "cannot be made here: Windows has no device that is always full";
const char* const no_terminal = "cannot be made here: the harness's terminal is a Unix "
                                "pseudo-terminal, which Windows has not";
#else
constexpr int posix_only(int error)
{
    return error;
}
const char* const no_folder = nullptr;
const char* const no_socket = nullptr;
const char* const no_stop = nullptr;
const char* const null_device = "/dev/null";
const char* const no_full_device = nullptr;
// Linux makes pseudo-terminals, but a machine may lack the means, as a
// chroot without /dev/pts does; that skip is no platform's, so CI, which
// has them, takes it for a fault, as it does a missing tool.
const std::string missing_terminal = no_pseudo_terminal();
const char* const no_terminal = missing_terminal.empty() ? nullptr : missing_terminal.c_str();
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
    {"NonBlockingTerminal", {Stream::nonblocking_terminal}, EAGAIN, no_terminal},
};
INSTANTIATE_TEST_SUITE_P(Input, ReadError, testing::ValuesIn(unreadable), named<Failure>);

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

// A terminal that hung up reads as the end of the input, as Linux gives it:
// no error, and the starting values.
TEST(DialogueTest, HungUpTerminalEndsTheInput)
{
    if (no_terminal != nullptr) {
        GTEST_SKIP() << no_terminal;
    }
    Child child(command(), {Stream::hung_up_terminal});
    const Outcome outcome = child.outcome();
    EXPECT_EQ(outcome.out, intro + ask_x + ask_y + "48 divided by 8 is 6" + eol);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
}

// A terminal that hangs up while the program waits on it fails that read
// (EIO) where the hang-up does not end the program: here the terminal is
// not its controlling one, which gives it no SIGHUP, as nohup ignores it.
// The x typed before counts no more than any input before a read error.
TEST(DialogueTest, TerminalHungUpDuringTheRead)
{
    if (no_terminal != nullptr) {
        GTEST_SKIP() << no_terminal;
    }
    Child child(command(), {Stream::terminal});
    child.send("48\n");
    EXPECT_EQ(child.read_until(intro + ask_x + ask_y), intro + ask_x + ask_y);
    child.await_asleep();
    child.close_input();
    const Outcome outcome = child.outcome();
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, read_error + reason_line(EIO));
    EXPECT_EQ(outcome.status, 1);
}

// The first write that fails is reported, with its own reason, and no other.
class WriteError : public testing::TestWithParam<Failure> {};

TEST_P(WriteError, ReportedOnce)
{
    const Failure& c = GetParam();
    if (c.impossible != nullptr) {
        GTEST_SKIP() << c.impossible;
    }
    Child child(command(), {}, c.stream);
    child.send("6 2\n");
    child.close_input();
    const Outcome outcome = child.outcome();
    EXPECT_TRUE(reports(outcome.err, write_error, c.reason));
    EXPECT_EQ(outcome.status, 1);
}

const Failure unwritable[] = {
    {"Closed", {Stream::closed}, EBADF},
    {"Full", {Stream::file_for_writing, "/dev/full"}, ENOSPC, no_full_device},
    {"BrokenPipeWithSigpipeIgnored", {Stream::broken_pipe}, posix_only(EPIPE)},
};
INSTANTIATE_TEST_SUITE_P(Output, WriteError, testing::ValuesIn(unwritable), named<Failure>);

// Both streams would fail, but the intro's write fails first, so the input
// is never read: the write error is the only line. Windows has no folder to
// read nor a device that is always full.
TEST(DialogueTest, BothStreamsFail)
{
#ifdef _WIN32
    const Stream in{Stream::file_for_writing, null_device};
    const Stream out{Stream::closed};
    const std::string reasons = write_error + reason_line(EBADF);
#else
    const Stream in{Stream::file_for_reading, "/"};
    const Stream out{Stream::file_for_writing, "/dev/full"};
    const std::string reasons = write_error + reason_line(ENOSPC);
#endif
    Child child(command(), in, out);
    const Outcome outcome = child.outcome();
    EXPECT_EQ(outcome.err, reasons);
    EXPECT_EQ(outcome.status, 1);
}

// A stop and continue (job control, a debugger) while the program waits for
// room in a socket with a timeout makes Linux end the wait with EINTR,
// though no handler runs: the write is made again, and every line arrives,
// once.
TEST(DialogueTest, InterruptedWriteIsMadeAgain)
{
    if (no_stop != nullptr) {
        GTEST_SKIP() << no_stop;
    }
    Child child(command(), {}, {Stream::full_socket_with_timeouts, "."});
    for (int time = 0; time < 3; ++time) {
        child.stop_and_continue(); // in the write of the intro
    }
    child.send("12 3\n");
    child.close_input();
    const Outcome outcome = child.outcome();
    const auto filler = outcome.out.find_first_not_of('.');
    ASSERT_NE(filler, std::string::npos) << outcome.err;
    EXPECT_GT(filler, 0U);
    EXPECT_EQ(outcome.out.substr(filler), intro + ask_x + ask_y + "12 divided by 3 is 4" + eol);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
}

// Input that arrives in pieces, each read by a call of its own: between
// pieces, the program waits and is stopped and continued (`interrupts`
// times), as job control or a debugger does. On a socket with a timeout
// Linux ends each such wait with EINTR, though no handler runs, and the
// read is made again, however often, before a number as inside one. Every
// byte counts as it would in one piece: a read of one byte is no end of the
// input, nor is a first byte of 0xFF, which is the character that ends a
// number here.
struct Pieces {
    const char* name;
    std::vector<std::string> pieces;
    int interrupts;
    std::string result;
};

std::ostream& operator<<(std::ostream& out, const Pieces& c)
{
    return out << c.name;
}

class InPieces : public testing::TestWithParam<Pieces> {};

TEST_P(InPieces, CountAsOne)
{
    if (no_stop != nullptr) {
        GTEST_SKIP() << no_stop;
    }
    const Pieces& c = GetParam();
    Child child(command(), {Stream::socket_with_timeouts});
    for (const std::string& piece : c.pieces) {
        for (int time = 0; time < c.interrupts; ++time) {
            child.stop_and_continue();
        }
        child.send(piece);
    }
    child.close_input();
    const Outcome outcome = child.outcome();
    EXPECT_EQ(outcome.out, intro + ask_x + ask_y + c.result + eol);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
}

const Pieces in_pieces[] = {
    {"OneByteAtATime", {"1", "6", " ", "4", "\n"}, 1, "16 divided by 4 is 4"},
    {"ByteFFFirst", {"16 ", "\xff"}, 1, "16 divided by 0 is undefined"},
    {"ManyInterruptsEach", {"2", "0 5"}, 4, "20 divided by 5 is 4"},
};
INSTANTIATE_TEST_SUITE_P(Input, InPieces, testing::ValuesIn(in_pieces), named<Pieces>);

// The program's system calls answered as a device, a file system or a
// sandbox may answer them, by tests/faulty_calls.cpp's rules (numbers are
// errno values): with standard output as `out`, and the input sent through
// a pipe or, where `from_file`, read from a file with more after the two
// numbers, the whole output, errors and status.
struct Faulty {
    const char* name;
    std::vector<std::string> rules;
    Stream out;
    std::string output;
    std::string errors;
    int status;
    bool from_file = false;
};

std::ostream& operator<<(std::ostream& out, const Faulty& c)
{
    return out << c.name;
}

class FaultyCalls : public testing::TestWithParam<Faulty> {};

TEST_P(FaultyCalls, Outcome)
{
#ifndef FAULTY_CALLS
    GTEST_SKIP() << cannot_be_made << "only Linux's seccomp filters answer a system call";
#else
    const Faulty& c = GetParam();
    std::vector<std::string> launched{PROGRAM_EMULATOR};
    launched.emplace_back(FAULTY_CALLS);
    launched.insert(launched.end(), c.rules.begin(), c.rules.end());
    launched.emplace_back("--");

    const TempFile input("12 3\nand more\n");
    Child child(started_by(launched),
        c.from_file ? Stream{Stream::file_for_reading, input.path()} : Stream{}, c.out);
    if (!c.from_file) {
        child.send("12 3\n");
        child.close_input();
    }
    const Outcome outcome = child.outcome();
    if (outcome.status == 77) {
        GTEST_SKIP() << cannot_be_made << outcome.err;
    }
    EXPECT_EQ(outcome.out, c.output);
    EXPECT_EQ(outcome.err, c.errors);
    EXPECT_EQ(outcome.status, c.status);
#endif
}

std::string rule(const char* call, int answer)
{
    return std::string(call) + "=" + std::to_string(answer);
}

const std::string whole = intro + ask_x + ask_y + "12 divided by 3 is 4" + eol;
const Faulty faulty[] = {
    // Standard output is closed at the end, and a write error that only the
    // close reports (NFS, FUSE) fails the run, once, however the close
    // failed: Linux releases the descriptor even when the close was
    // interrupted, so it is not made again.
    {"CloseFails", {rule("close:1", EIO)}, {}, whole, write_error + reason_line(EIO), 1},
    {"CloseInterrupted", {rule("close:1", EINTR)}, {}, whole, write_error + reason_line(EINTR), 1},
    // After a write error it is not reported again.
    {"CloseFailsAfterAWriteError", {rule("close:1", EIO)}, {Stream::file_for_writing, "/dev/full"},
        "", write_error + reason_line(ENOSPC), 1},
    // A write that moves nothing would be made again for ever, also where
    // an interrupted one left errno at EINTR.
    {"WriteMovesNothing", {rule("write:1", 0)}, {}, "", write_error + reason_line(ENOSPC), 1},
    {"WriteMovesNothingAfterAnInterruption", {"write:1=" + std::to_string(EINTR) + ",0"}, {}, "",
        write_error + reason_line(ENOSPC), 1},
    // Every write partial: each goes on from its first byte not written.
    {"WritesOneByteAtATime", {"write:1=short"}, {}, whole, "", 0},
    // Only the first: the next is let write all it asks for, which must be
    // only what is left.
    {"WritesTheRestAfterAPartialWrite", {"write:1=short,pass"}, {}, whole, "", 0},
    // A file whose offset cannot even be asked for, as under a sandbox that
    // refuses the call, is one that cannot seek: nothing is given back, and
    // that is no error.
    {"SeekRefused", {rule("lseek:0", EPERM)}, {}, whole, "", 0, true},
    // Where it could be asked, a give-back that then fails (here the first,
    // after x) is reported, once, and the run fails, though the answer
    // stands, y taken from what was read: the next reader would not start
    // where it should.
    {"GiveBackFails", {"lseek:0=pass," + std::to_string(EIO)}, {}, whole,
        "divide: unread input not given back: " + reason_line(EIO), 1, true},
    // A read error that comes first keeps its place before a later write
    // error, here on the prompt for y, which ends the dialogue.
    {"ReadErrorThenWriteError",
        {rule("read:0", EIO), "write:1=pass,pass," + std::to_string(ENOSPC)}, {}, intro + ask_x,
        read_error + reason_line(EIO) + write_error + reason_line(ENOSPC), 1},
    // A short file is read once: what was read is taken from the buffer,
    // and here a second read would fail.
    {"ShortFileReadOnce", {"read:0=pass," + std::to_string(EIO)}, {}, whole, "", 0, true},
    // The program needs no call beyond read, write, lseek and close.
    {"NoVectoredCalls", {rule("readv", ENOSYS), rule("writev", ENOSYS)}, {}, whole, "", 0},
};
INSTANTIATE_TEST_SUITE_P(Calls, FaultyCalls, testing::ValuesIn(faulty), named<Faulty>);

// Standard input shared with other readers, from one file that can seek
// (a shell's `{ divide; divide; } <file`): each finds the input just after
// what the one before it took, whatever became of that one's dialogue.
std::string answered(const std::string& result)
{
    return intro + ask_x + ask_y + result + eol;
}

// Past the program's buffer, so that a read fills it.
const std::string long_rest = " and the rest" + std::string(console_buffer_size, '.') + "\n";

// The program run `runs` times on one open file, then the rest read from it:
// what each run wrote, and that rest.
struct Runs {
    const char* name;
    std::string file;
    int runs;
    std::string output;
    std::string rest;
};

std::ostream& operator<<(std::ostream& out, const Runs& c)
{
    return out << c.name;
}

class SharedFileTest : public testing::TestWithParam<Runs> {};

TEST_P(SharedFileTest, RestJustAfterWhatWasTaken)
{
    const Runs& c = GetParam();
    SharedFile file(c.file);
    std::string output;
    for (int run = 0; run < c.runs; ++run) {
        Child child(command(), file.stream());
        const Outcome outcome = child.outcome();
        output += outcome.out;
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.status, 0);
    }
    EXPECT_EQ(output, c.output);
    EXPECT_EQ(file.rest(), c.rest);
}

const Runs shared_files[] = {
    // Each CR counts: on Windows a file is read in binary mode.
    {"TwoRunsLinesEndingInCrLf", "10 2\r\n9 3\r\nNEXT\r\n", 2,
        answered("10 divided by 2 is 5") + answered("9 divided by 3 is 3"), "\r\nNEXT\r\n"},
    {"PastTheBuffer", "10 2" + long_rest, 1, answered("10 divided by 2 is 5"), long_rest},
    {"OneByteLeft", "7 2\n", 1, answered("7 divided by 2 is 3"), "\n"},
    {"NoNumber", "abc 3\n", 1, answered("0 divided by 8 is 0"), "abc 3\n"},
    {"TheEnd", "40", 1, answered("40 divided by 8 is 5"), ""},
};
INSTANTIATE_TEST_SUITE_P(Input, SharedFileTest, testing::ValuesIn(shared_files), named<Runs>);

// A file that gives other bytes when read again at an offset, as many in
// /proc give nothing past 0: the answer is that of what it gave first.
TEST(DialogueTest, FileThatChangesIsReadOnce)
{
    const std::string path = "/proc/sys/kernel/printk";
    std::ifstream file(path);
    std::int32_t x = 0;
    std::int32_t y = 0;
    if (!(file >> x >> y)) {
        GTEST_SKIP() << cannot_be_made << "no " << path << " to read";
    }
    Child child(command(), {Stream::file_for_reading, path});
    const Outcome outcome = child.outcome();
    const std::string quotient = y == 0 ? "undefined" : std::to_string(x / y);
    EXPECT_EQ(outcome.out,
        answered(std::to_string(x) + " divided by " + std::to_string(y) + " is " + quotient));
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
}

// The same where the program meets a failure or an end of its own, or the
// input is a pipe, which keeps what the program read, and that is no error.
// `script` runs in sh with $f a file that holds `file`, and the program's
// command as "$@".
struct Shared {
    const char* name;
    const char* script;
    std::string file;
    std::string output;
    std::string errors;
};

std::ostream& operator<<(std::ostream& out, const Shared& c)
{
    return out << c.name;
}

class SharedInput : public testing::TestWithParam<Shared> {};

TEST_P(SharedInput, NextReaderGoesOn)
{
#ifdef _WIN32
    GTEST_SKIP() << cannot_be_made
                 << "a POSIX shell's signals, pipes, /dev/full and sparse files; "
                    "SharedFileTest shows the give-back on Windows";
#else
    const Shared& c = GetParam();
    const TempFile file(c.file);
    const Outcome outcome = run(
        started_by({"/bin/sh", "-c", std::string("f=$1; shift; ") + c.script, "sh", file.path()}),
        "");
    EXPECT_EQ(outcome.out, c.output);
    EXPECT_EQ(outcome.err, c.errors);
    EXPECT_EQ(outcome.status, 0);
#endif
}

// Zeros before the program's first lines, to fill a pipe of Linux's usual
// 65536 bytes or a file limited to 1024 (ulimit -f 2, in 512-byte blocks)
// so that the intro and the prompt for x just fit: the program meets the
// end on the prompt for y, while only x is taken.
std::string zeros_before_prompt_y(std::size_t room)
{
    return "head -c " + std::to_string(room - intro.size() - ask_x.size()) + " /dev/zero";
}
// The program's status on the script's standard output, before the rest:
// the signal that ended it by the name the shell gives it.
const std::string status_out = R"(exec 3>&1; )";
const std::string end_on_prompt_y = "7 2\nNEXT\n";
const std::string prompt_y_sigpipe = status_out + "{ { " + zeros_before_prompt_y(65536)
    + R"sh(; "$@"; echo "ended by $(kill -l $?)" >&3; } | sleep 2; cat; } <"$f")sh";
const std::string prompt_y_sigterm = status_out + "{ { " + zeros_before_prompt_y(65536)
    + R"(; timeout 2 "$@"; echo "status $?" >&3; } | sleep 4; cat; } <"$f")";
const std::string prompt_y_sigxfsz = R"(out=$(mktemp); )" + zeros_before_prompt_y(1024)
    + R"sh( >"$out"; { (ulimit -f 2; "$@" >>"$out"; echo "ended by $(kill -l $?)") 2>/dev/null; )sh"
      R"(cat; } <"$f"; )"
      R"(rm -f "$out")";
// Standard input opened 3 GiB into a sparse file, where the numbers are:
// offsets past 2^31 and 2^32 are given back as they are.
const std::string three_gib = R"(truncate -s 3G "$f" && printf '7 2\nNEXT\n' >>"$f" && )"
                              R"({ dd bs=1 skip=3221225472 count=0 2>/dev/null; )"
                              R"("$@" >/dev/null; cat; } <"$f")";
// The same limit with SIGXFSZ ignored: the prompt for y fails with EFBIG,
// and y is not read.
const std::string prompt_y_efbig = R"(out=$(mktemp); )" + zeros_before_prompt_y(1024)
    + R"sh( >"$out"; { (trap '' XFSZ; ulimit -f 2; "$@" >>"$out"; echo "status $?"); )sh"
      R"(cat; } <"$f"; )"
      R"(rm -f "$out")";
const Shared shared[] = {
    // Once standard output has failed, nothing more is read: on the intro,
    // the whole file is left; on the prompt for y, all after x.
    {"ReaderAfterAWriteError", R"({ "$@" >/dev/full; cat; } <"$f")", "10 2\n9 3\n", "10 2\n9 3\n",
        write_error + reason_line(ENOSPC)},
    {"ReaderAfterAWriteErrorOnPromptY", prompt_y_efbig.c_str(), end_on_prompt_y,
        "status 1\n 2\nNEXT\n", write_error + reason_line(EFBIG)},
    // The same with standard output closed. A library preloaded into every
    // process (libfaketime, as reprotest runs the build) could take the
    // closed descriptor.
    {"ReaderAfterClosedOutput", R"({ env -u LD_PRELOAD "$@" >&-; cat; } <"$f")", "abc 3\n",
        "abc 3\n", write_error + reason_line(EBADF)},
    // Ended on the prompt for y, the reader gone (SIGPIPE), by a time limit
    // (SIGTERM: timeout's status) or by a file-size limit (SIGXFSZ): x was
    // given back at once.
    {"ReaderAfterSigpipeOnPromptY", prompt_y_sigpipe.c_str(), end_on_prompt_y,
        "ended by PIPE\n 2\nNEXT\n", ""},
    {"ReaderAfterSigtermOnPromptY", prompt_y_sigterm.c_str(), end_on_prompt_y,
        "status 124\n 2\nNEXT\n", ""},
    {"ReaderAfterSigxfszOnPromptY", prompt_y_sigxfsz.c_str(), end_on_prompt_y,
        "ended by XFSZ\n 2\nNEXT\n", ""},
    // The input is given back as soon as it is read, before the count: the
    // answer's write meets SIGPIPE, head having gone, and still cat goes on
    // after the second number.
    {"ReaderAfterSigpipe", R"({ "$@" | head -n 3 >/dev/null; cat; } <"$f")",
        "-2147483648 1\nNEXT\n", "\nNEXT\n", ""},
    {"ReaderPast3GiB", three_gib.c_str(), "", "\nNEXT\n", ""},
    {"Pipe", R"(printf '10 2\n9 3\n' | { "$@"; cat; })", "", answered("10 divided by 2 is 5"), ""},
};
INSTANTIATE_TEST_SUITE_P(Input, SharedInput, testing::ValuesIn(shared), named<Shared>);

#ifndef _WIN32
// Whether this test runs the program through an emulator.
bool emulated()
{
    return !std::vector<std::string>{PROGRAM_EMULATOR}.empty();
}
#endif

// Where another copy of the program is tested, its command may start it in
// a root of its own or under an emulator: a test of how this machine loads
// and starts the build's own program cannot be made on it.
const char* const another_copy = std::getenv("DIVIDE_PROGRAM") != nullptr
    ? "another copy of the program (DIVIDE_PROGRAM) may run in a root of its own or under an "
      "emulator"
    : nullptr;

// The program needs little stack: its buffers are not on it. The kernel
// puts the environment on the stack too, so the shell that sets the limit
// and the program get none (nor a preloaded library).
TEST(DialogueTest, SmallStack)
{
#ifdef _WIN32
    GTEST_SKIP() << cannot_be_made << "a Windows program's stack size is set in the program itself";
#else
    if (emulated()) {
        GTEST_SKIP() << cannot_be_made
                     << "qemu-user gives the program a stack of its own, which no limit bounds";
    }
    if (another_copy != nullptr) {
        GTEST_SKIP() << cannot_be_made << another_copy;
    }
    const Outcome outcome = run(
        started_by({"/usr/bin/env", "-i", "/bin/sh", "-c", R"(ulimit -s 16 && exec "$@")", "sh"}),
        "6 2\n");
    EXPECT_EQ(outcome.out, intro + ask_x + ask_y + "6 divided by 2 is 3" + eol);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
#endif
}

// Where the C library has no text for a reason, the error line still ends,
// with the reason's number: a library preloaded into the program stands in
// for such a C library.
TEST(DialogueTest, ReasonWithoutText)
{
#ifndef NO_ERROR_TEXT
    GTEST_SKIP() << cannot_be_made << "only Linux's loader preloads a library (LD_PRELOAD)";
#else
    if (another_copy != nullptr) {
        GTEST_SKIP() << cannot_be_made << another_copy;
    }
    // The emulator is told to give the program the variable; AddressSanitizer
    // is told to come after the preloaded library.
    const std::string preload
        = std::string(emulated() ? "QEMU_SET_ENV=LD_PRELOAD=" : "LD_PRELOAD=") + NO_ERROR_TEXT;
    Child child(started_by({"/usr/bin/env", preload, "ASAN_OPTIONS=verify_asan_link_order=0"}), {},
        unwritable_output.stream);
    child.send("6 2\n");
    child.close_input();
    const Outcome outcome = child.outcome();
    if (outcome.err == write_error + reason_line(unwritable_output.reason)) {
        GTEST_SKIP() << cannot_be_made
                     << "the program loads no library (it is linked statically): " << outcome.err;
    }
    EXPECT_EQ(outcome.err, write_error + std::to_string(unwritable_output.reason) + eol);
    EXPECT_EQ(outcome.status, 1);
#endif
}

} // namespace
