// The console's stream buffers, as general buffers on a descriptor: what
// they promise beyond what the dialogue shows, over pipes and files.

#include "console.hpp"
#include "process_state.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <istream>
#include <string>
#include <thread>

namespace {

struct Pipe {
    Pipe()
    {
        if (::pipe(ends) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
        }
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe()
    {
        ::close(ends[0]);
        ::close(ends[1]);
    }
    [[nodiscard]] int reader() const
    {
        return ends[0];
    }
    [[nodiscard]] int writer() const
    {
        return ends[1];
    }
    int ends[2] = {-1, -1};
};

// Whatever the pipe holds now, without waiting for more.
std::string held(const Pipe& pipe)
{
    ::fcntl(pipe.reader(), F_SETFL, O_NONBLOCK);
    std::string all;
    char some[256];
    for (ssize_t got; (got = ::read(pipe.reader(), some, sizeof some)) > 0;) {
        all.append(some, static_cast<std::size_t>(got));
    }
    return all;
}

void put(const Pipe& pipe, const std::string& text)
{
    ASSERT_EQ(::write(pipe.writer(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// A temporary file that holds `text`, open for reading from its start.
struct File {
    explicit File(const std::string& text)
    {
        if (file == nullptr
            || ::write(descriptor(), text.data(), text.size()) != static_cast<ssize_t>(text.size())
            || ::lseek(descriptor(), 0, SEEK_SET) != 0) {
            ADD_FAILURE() << "temporary file: " << std::strerror(errno);
        }
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File()
    {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
    [[nodiscard]] int descriptor() const
    {
        return file != nullptr ? ::fileno(file) : -1;
    }
    std::FILE* file = std::tmpfile();
};

TEST(OutputBufferTest, WritesWhatIsLeftWhenDestroyed)
{
    const Pipe pipe;
    {
        OutputBuffer buffer(pipe.writer());
        buffer.sputn("abc", 3);
        EXPECT_EQ(held(pipe), "");
    }
    EXPECT_EQ(held(pipe), "abc");
}

// After a failed read the buffer reads no more, even from a descriptor
// that could be read again: the failure and its reason stand.
TEST(InputBufferTest, NoReadAfterAFailedRead)
{
    const Pipe pipe;
    const Pipe readable;
    put(readable, "5");
    InputBuffer buffer(pipe.writer());
    EXPECT_EQ(buffer.sgetc(), std::char_traits<char>::eof());
    EXPECT_EQ(buffer.read_error(), EBADF);
    ASSERT_EQ(::dup2(readable.reader(), pipe.writer()), pipe.writer());
    EXPECT_EQ(buffer.sgetc(), std::char_traits<char>::eof());
    EXPECT_EQ(buffer.read_error(), EBADF);
}

// Likewise after a failed write: nothing is put, flushed or written at the
// end, though the descriptor could now take it.
TEST(OutputBufferTest, NoWriteAfterAFailedWrite)
{
    const Pipe pipe;
    const Pipe writable;
    {
        OutputBuffer buffer(pipe.reader());
        buffer.sputn("ab", 2);
        EXPECT_EQ(buffer.pubsync(), -1);
        EXPECT_EQ(buffer.error(), EBADF);
        ASSERT_EQ(::dup2(writable.writer(), pipe.reader()), pipe.reader());
        EXPECT_EQ(buffer.sputc('x'), std::char_traits<char>::eof());
        EXPECT_EQ(buffer.pubsync(), -1);
        EXPECT_EQ(buffer.error(), EBADF);
    }
    EXPECT_EQ(held(writable), "");
}

// The close is made even after a failed write, and the write's reason is
// the one kept.
TEST(OutputBufferTest, ClosesAfterAFailedWrite)
{
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0) << std::strerror(errno);
    OutputBuffer buffer(full);
    buffer.sputc('x');
    EXPECT_EQ(buffer.pubsync(), -1);
    EXPECT_EQ(buffer.close(), ENOSPC);
    errno = 0;
    EXPECT_EQ(::fcntl(full, F_GETFD), -1) << "descriptor " << full << " still open";
    EXPECT_EQ(errno, EBADF);
}

// `size` letters, a to z over and over.
std::string letters(std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += static_cast<char>('a' + (i % 26));
    }
    return text;
}

// Writes `text` through a buffer to a pipe, at once or a character at a
// time, and flushes it: what the pipe then holds.
std::string through_a_buffer(const std::string& text, bool by_character)
{
    const Pipe pipe;
    OutputBuffer buffer(pipe.writer());
    if (by_character) {
        for (const char c : text) {
            buffer.sputc(c);
        }
    } else {
        buffer.sputn(text.data(), static_cast<std::streamsize>(text.size()));
    }
    buffer.pubsync();
    return held(pipe);
}

// More than the buffer holds: what does not fit is written, and every byte
// arrives once, in order.
TEST(OutputBufferTest, WritesPastItsBuffer)
{
    const std::string text = letters((2 * console_buffer_size) + 100);
    EXPECT_EQ(through_a_buffer(text, false), text);
    EXPECT_EQ(through_a_buffer(text, true), text);
}

// Fills a socket with bytes of their own, then takes one: room for a piece
// of a full buffer, not for all of it. How many bytes it then holds.
int fill_but_a_piece(const int ends[2])
{
    const int least = 1;
    ::setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &least, sizeof least);
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    int filled = 0;
    while (::write(ends[1], "f", 1) == 1) {
        ++filled;
    }
    ::fcntl(ends[1], F_SETFL, 0);
    char first = 0;
    return static_cast<int>(filled - ::read(ends[0], &first, 1));
}

// Where the writer's SIGUSR1 handler says that it ran: a signal handler
// sees nothing but what is static.
int signal_handled = -1;

// Forks a writer of `text` through a buffer on ends[1], which ends with
// status 0 if the buffer's flush and close succeed; its SIGUSR1 handler
// writes a byte to `handled`. The writer's pid, or -1.
pid_t start_writer(const int ends[2], int handled, const std::string& text)
{
    signal_handled = handled;
    struct sigaction note {};
    note.sa_handler
        = [](int) { [[maybe_unused]] const auto wrote = ::write(signal_handled, "h", 1); };
    struct sigaction kept {};
    ::sigaction(SIGUSR1, &note, &kept);
    const pid_t writer = ::fork();
    if (writer == 0) {
        ::close(ends[0]);
        OutputBuffer buffer(ends[1]);
        buffer.sputn(text.data(), static_cast<std::streamsize>(text.size()));
        ::_exit(buffer.pubsync() == 0 && buffer.close() == 0 ? 0 : 1);
    }
    ::sigaction(SIGUSR1, &kept, nullptr);
    return writer;
}

// Once more than `held` bytes have arrived on `from` and `writer` waits,
// sends it SIGUSR1 and waits for its handler, which runs once the write
// has returned: while nothing is read, the socket has no room, so the
// signal ends the write, which returns what it moved. Then reads to the
// end: what arrived, the `held` bytes included; `queued` is what had
// arrived by the signal.
std::string read_after_a_signal(int from, int held, pid_t writer, int handled, int& queued)
{
    while (
        ::ioctl(from, FIONREAD, &queued) != 0 || queued == held || process_state(writer) != 'S') {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(writer, SIGUSR1);
    char note = 0;
    EXPECT_EQ(::read(handled, &note, 1), 1) << "the writer's handler did not run";
    std::string received;
    char some[4096];
    for (ssize_t got; (got = ::read(from, some, sizeof some)) > 0;) {
        received.append(some, static_cast<std::size_t>(got));
    }
    return received;
}

// What the reader of an interrupted write got: the bytes the socket held
// before, what had arrived by the signal, everything, and the writer's
// status (-1 where it could not be started).
struct PartialWrite {
    int held = 0;
    int queued = 0;
    std::string received;
    int status = -1;
};

// `text` written by a writer of its own into a socket that has room for a
// piece of it, the write ended by a signal once it waits for more.
PartialWrite write_interrupted(const std::string& text)
{
    PartialWrite outcome;
    int ends[2] = {-1, -1};
    int handled[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0 || ::pipe(handled) != 0) {
        return outcome;
    }
    outcome.held = fill_but_a_piece(ends);
    const pid_t writer = start_writer(ends, handled[1], text);
    ::close(ends[1]);
    ::close(handled[1]);
    if (writer != -1) {
        outcome.received
            = read_after_a_signal(ends[0], outcome.held, writer, handled[0], outcome.queued);
        ::waitpid(writer, &outcome.status, 0);
    }
    ::close(ends[0]);
    ::close(handled[0]);
    return outcome;
}

// A write that a signal ends once it has moved some bytes returns their
// count: the next call goes on from the first byte not written, and may
// write all it asks for. Here a socket with room for only part of a full
// buffer takes that part; once the writer, a process of its own, waits for
// more room, a signal ends the write, and then the reader takes everything.
// (A thread would do, but qemu-user's i386 loses a thread's own pointer
// when a signal handler returns.)
TEST(OutputBufferTest, WritesTheRestAfterAPartialWrite)
{
    if (!process_state(::getpid())) {
        GTEST_SKIP() << "cannot be made here: no /proc to see a process wait in";
    }
    const std::string text = letters(console_buffer_size);
    const PartialWrite outcome = write_interrupted(text);
    EXPECT_EQ(outcome.status, 0) << "the writer's flush or close failed";
    EXPECT_LT(outcome.queued - outcome.held, static_cast<int>(text.size()))
        << "the write was not partial";
    EXPECT_EQ(outcome.received, std::string(static_cast<std::size_t>(outcome.held), 'f') + text);
}

// A number read from a file, then the rest given back (sync): the file's
// offset is just after the last character taken, whatever errno held before.
struct GiveBack {
    const char* name;
    std::string text;
    std::int64_t offset;
};

std::ostream& operator<<(std::ostream& out, const GiveBack& c)
{
    return out << c.name;
}

class GiveBackTest : public testing::TestWithParam<GiveBack> {};

TEST_P(GiveBackTest, OffsetJustAfterWhatWasTaken)
{
    const GiveBack& c = GetParam();
    const File file(c.text);
    const int descriptor = file.descriptor();
    {
        InputBuffer buffer(descriptor);
        std::istream input(&buffer);
        int number = 0;
        input >> number;
        errno = EBADF;
        EXPECT_EQ(buffer.pubsync(), 0);
        EXPECT_EQ(buffer.give_back_error(), 0);
    }
    EXPECT_EQ(::lseek(descriptor, 0, SEEK_CUR), c.offset);
}

const GiveBack give_backs[] = {
    {"AfterTheNumber", "12 34 rest", 2},
    {"NothingTaken", "abc", 0},
    {"PastTheFirstBuffer", std::string(console_buffer_size + 100, ' ') + "7 rest",
        static_cast<std::int64_t>(console_buffer_size) + 101},
    {"AllTaken", "12", 2},
};

// A case's own name, for the cases of a table.
template <typename Table>
std::string named(const testing::TestParamInfo<Table>& info)
{
    return info.param.name;
}
INSTANTIATE_TEST_SUITE_P(Files, GiveBackTest, testing::ValuesIn(give_backs), named<GiveBack>);

// What was read is taken from the buffer, never read again: after the
// give-back following x, the file is changed from the offset left to the
// buffer's end, and y is still what was read first, within the buffer's
// first read or just past it; then the offset just after y.
struct ReadOnce {
    const char* name;
    std::string text;
    std::int32_t y;
    std::int64_t offset;
};

std::ostream& operator<<(std::ostream& out, const ReadOnce& c)
{
    return out << c.name;
}

class NothingReadTwice : public testing::TestWithParam<ReadOnce> {};

TEST_P(NothingReadTwice, YAsFirstRead)
{
    const ReadOnce& c = GetParam();
    const File file(c.text);
    const int descriptor = file.descriptor();
    InputBuffer buffer(descriptor);
    std::istream input(&buffer);
    std::int32_t x = 0;
    std::int32_t y = 0;
    input >> x;
    EXPECT_EQ(buffer.pubsync(), 0);
    const off_t given_back = ::lseek(descriptor, 0, SEEK_CUR);
    const std::size_t read_end = std::min(c.text.size(), console_buffer_size);
    const std::string changed(read_end - static_cast<std::size_t>(given_back), 'z');
    ASSERT_EQ(::pwrite(descriptor, changed.data(), changed.size(), given_back),
        static_cast<ssize_t>(changed.size()));
    input >> y;
    EXPECT_EQ(buffer.pubsync(), 0);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(::lseek(descriptor, 0, SEEK_CUR), c.offset);
    EXPECT_EQ(buffer.read_error(), 0);
}

const ReadOnce read_once[] = {
    {"WithinTheFirstRead", "12 34 rest", 34, 5},
    {"PastTheFirstRead", "1" + std::string(console_buffer_size - 1, ' ') + "2 3", 2,
        static_cast<std::int64_t>(console_buffer_size) + 1},
};
INSTANTIATE_TEST_SUITE_P(Files, NothingReadTwice, testing::ValuesIn(read_once), named<ReadOnce>);

// The seek back to the buffer's end that a read after a give-back needs
// fails (here the file is swapped for a pipe under the buffer): that read
// fails, as reading where the offset stood would read a part twice.
TEST(InputBufferTest, FailedSeekBeforeAReadFailsIt)
{
    const File file("1" + std::string(console_buffer_size - 1, ' ') + "2 3");
    const int descriptor = file.descriptor();
    const int kept = ::dup(descriptor);
    ASSERT_GE(kept, 0);
    const Pipe pipe;
    put(pipe, "5 ");

    InputBuffer buffer(descriptor);
    std::istream input(&buffer);
    int number = 0;
    input >> number;
    EXPECT_EQ(buffer.pubsync(), 0);
    ASSERT_EQ(::dup2(pipe.reader(), descriptor), descriptor);
    input >> number;
    EXPECT_EQ(buffer.read_error(), ESPIPE);
    EXPECT_EQ(number, 1) << "read from the pipe";
    ASSERT_EQ(::dup2(kept, descriptor), descriptor);
    ::close(kept);
}

// A pipe keeps what it gave, and that is no failure.
TEST(InputBufferTest, PipeKeepsWhatItGave)
{
    const Pipe pipe;
    put(pipe, "1 2 ");
    InputBuffer buffer(pipe.reader());
    std::istream input(&buffer);
    int number = 0;
    input >> number;
    EXPECT_EQ(buffer.pubsync(), 0);
    EXPECT_EQ(buffer.give_back_error(), 0);
    EXPECT_EQ(buffer.read_error(), 0);
    input >> number;
    EXPECT_EQ(number, 2);
}

// A give-back that fails (here the file is swapped for a pipe under the
// buffer) loses nothing read, and leaves the offset alone from then on, as
// where it stands is no longer known.
TEST(InputBufferTest, NoGiveBackAfterAFailedOne)
{
    const std::string text = "12 34 rest";
    const File file(text);
    const int descriptor = file.descriptor();
    const int kept = ::dup(descriptor);
    ASSERT_GE(kept, 0);
    const Pipe pipe;

    InputBuffer buffer(descriptor);
    std::istream input(&buffer);
    int number = 0;
    input >> number;
    ASSERT_EQ(::dup2(pipe.reader(), descriptor), descriptor);
    EXPECT_EQ(buffer.pubsync(), -1);
    EXPECT_EQ(buffer.give_back_error(), ESPIPE);
    ASSERT_EQ(::dup2(kept, descriptor), descriptor);
    input >> number;
    EXPECT_EQ(number, 34);
    EXPECT_EQ(buffer.pubsync(), -1);
    EXPECT_EQ(buffer.give_back_error(), ESPIPE);
    EXPECT_EQ(::lseek(descriptor, 0, SEEK_CUR), static_cast<off_t>(text.size()));
    ::close(kept);
}

// As std::cin and std::cerr are tied to std::cout: reading the input, and
// writing an error, first flush what the output holds.
TEST(ConsoleTest, ReadingFlushesTheOutput)
{
    const Pipe in;
    const Pipe out;
    const Pipe errors;
    put(in, "7 ");
    Console console(in.reader(), out.writer(), errors.writer());
    console.output() << "x?";
    EXPECT_EQ(held(out), "");
    int number = 0;
    console.input() >> number;
    EXPECT_EQ(held(out), "x?");
}

TEST(ConsoleTest, AnErrorFlushesTheOutput)
{
    const Pipe in;
    const Pipe out;
    const Pipe errors;
    Console console(in.reader(), out.writer(), errors.writer());
    console.output() << "answer";
    console.errors() << "trouble";
    EXPECT_EQ(held(out), "answer");
    EXPECT_EQ(held(errors), "");
}

} // namespace
