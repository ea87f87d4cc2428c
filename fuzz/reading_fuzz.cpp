// libFuzzer target for the console's reading: the fuzzer's bytes go through
// the real InputBuffer as the dialogue reads them (x, give back, y, give
// back), and std::istringstream on the same text says what it must take,
// and where the file's offset must stand after each give-back.
//
// The bytes: a header of four, then the piece sizes, then the text.
// - The first says how the text arrives: bit 0 set, from a memfd, which can
//   seek, else from a SOCK_SEQPACKET socket, where each piece is one read
//   (one longer than the buffer, several of its size);
//   bits 1 to 4, how many piece sizes follow the header; bits 5 and 6, a
//   fault, made on the file only: 1 a read that a signal interrupts, 2 a
//   read that fails, 3 a give-back that the file refuses.
// - The second says where: the read it comes at, counted from 0 (an
//   interrupted one from 1, at the first read after that which stands where
//   the last one ended), or, by bit 0, the give-back after y rather than x.
// - The third and fourth, the file's offset where the text starts
//   (little-endian); the bytes before it are digits of no number taken.
// - Each piece size is one byte v: v + 1 bytes below 128, else (v - 127) *
//   64, up to 8192.
// The file holds only what has been fed when a read comes, the next piece
// fed before each, so each read takes the next piece, as far as the buffer
// holds. What the pieces leave comes at once to the file, and to the socket
// in pieces of the buffer's size.

#include "console.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <istream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

enum class Fault { none, interrupted_read, failed_read, refused_give_back };

// What the dialogue's reads gave, and after each give-back its result and
// where the file's offset stood before and after it (-1: not a file).
struct Read {
    std::int32_t x = 48;
    std::int32_t y = 8;
    bool eof = false;
    bool fail = false;
    bool bad = false;
    int synced[2] = {0, 0};
    std::int64_t before[2] = {-1, -1};
    std::int64_t after[2] = {-1, -1};
};

bool same_values(const Read& a, const Read& b)
{
    return a.x == b.x && a.y == b.y && a.eof == b.eof && a.fail == b.fail && a.bad == b.bad;
}

// The dialogue's reads on `input`, with `give_back(i, read)` after read i.
template <typename GiveBack>
Read read_both(std::istream& input, GiveBack give_back)
{
    Read read;
    input >> read.x;
    give_back(0, read);
    input >> read.y;
    give_back(1, read);
    read.eof = input.eof();
    read.fail = input.fail();
    read.bad = input.bad();
    return read;
}

void write_all(int descriptor, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written <= 0) {
            std::abort();
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

std::int64_t offset_of(int descriptor)
{
    return ::lseek(descriptor, 0, SEEK_CUR);
}

// The interrupted read: the descriptor is an empty pipe while the read
// waits, and the signal's handler puts the file back in its place, so that
// the read made again reads the file.
int file_copy = -1;
int file_place = -1;
void put_file_back(int /*signal*/)
{
    ::dup2(file_copy, file_place);
}

// An empty pipe, made once: its reading end waits, its writing end cannot
// be read, and neither can seek.
const int* pipe_ends()
{
    static int ends[2] = {-1, -1};
    if (ends[0] < 0 && ::pipe2(ends, O_CLOEXEC) != 0) {
        std::abort();
    }
    return ends;
}

// Runs `call` with `other` in `file`'s place, then puts the file back.
template <typename Call>
auto with_file_as(int file, int other, Call call)
{
    file_copy = ::dup(file);
    file_place = file;
    if (file_copy < 0 || ::dup2(other, file) != file) {
        std::abort();
    }
    const auto got = call();
    ::dup2(file_copy, file);
    ::close(file_copy);
    return got;
}

// A signal for this thread alone, after a millisecond.
struct Alarm {
    Alarm()
    {
        struct sigaction action {};
        action.sa_handler = put_file_back; // no SA_RESTART: the read ends in EINTR
        if (::sigaction(SIGRTMIN, &action, nullptr) != 0) {
            std::abort();
        }
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = SIGRTMIN;
        event._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
        const itimerspec soon{{0, 0}, {0, 1000000}};
        if (::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0
            || ::timer_settime(timer, 0, &soon, nullptr) != 0) {
            std::abort();
        }
    }
    Alarm(const Alarm&) = delete;
    Alarm& operator=(const Alarm&) = delete;
    ~Alarm()
    {
        ::timer_delete(timer);
    }
    timer_t timer{};
};

// The real buffer on a memfd that is fed a piece before each read, with
// the fault the bytes ask for. It checks that each read starts where the
// one before it ended, so that no part of the file is read twice or
// skipped, and keeps how much the reads took.
class FedFile : public InputBuffer {
public:
    FedFile(int file, std::int64_t start, const std::string& text,
        const std::vector<std::size_t>& pieces, Fault fault, unsigned place)
        : InputBuffer(file)
        , file_(file)
        , start_(start)
        , read_end_(start)
        , text_(text)
        , pieces_(pieces)
        , fault_(fault)
        , place_(place)
    {
    }

    // The offset where the reads ended, start excluded.
    [[nodiscard]] std::size_t taken_by_reads() const
    {
        return static_cast<std::size_t>(read_end_ - start_);
    }
    [[nodiscard]] bool read_failed_here() const
    {
        return failed_;
    }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr() || read_error() != 0) {
            return InputBuffer::underflow();
        }
        feed();
        const unsigned read = reads_++;
        int_type got = traits_type::eof();
        if (fault_ == Fault::failed_read && read == place_) {
            failed_ = true;
            got = with_file_as(file_, pipe_ends()[1], [this] { return InputBuffer::underflow(); });
        } else if (fault_ == Fault::interrupted_read && !interrupted_ && read >= place_ + 1
            && offset_of(file_) == read_end_) {
            interrupted_ = true;
            got = with_file_as(file_, pipe_ends()[0], [this] {
                const Alarm alarm;
                return InputBuffer::underflow();
            });
        } else {
            got = InputBuffer::underflow();
        }
        if (read_error() != 0) {
            if (!failed_) {
                std::abort();
            }
            return got;
        }
        const std::int64_t now = offset_of(file_);
        const auto length
            = traits_type::eq_int_type(got, traits_type::eof()) ? 0 : egptr() - eback();
        if (now - length != read_end_) {
            std::abort();
        }
        read_end_ = now;
        return got;
    }

private:
    void feed()
    {
        std::size_t size = text_.size() - fed_;
        if (next_piece_ < pieces_.size()) {
            size = pieces_[next_piece_++];
        }
        if (size > 0
            && ::pwrite(file_, text_.data() + fed_, size,
                   static_cast<off_t>(start_) + static_cast<off_t>(fed_))
                != static_cast<ssize_t>(size)) {
            std::abort();
        }
        fed_ += size;
    }

    int file_;
    std::int64_t start_;
    std::int64_t read_end_;
    const std::string& text_;
    const std::vector<std::size_t>& pieces_;
    Fault fault_;
    unsigned place_;
    std::size_t fed_ = 0;
    std::size_t next_piece_ = 0;
    unsigned reads_ = 0;
    bool failed_ = false;
    bool interrupted_ = false;
};

// Reads `text` through the buffer from a memfd, where it starts at `start`;
// `fed` is how much of it the reads took.
Read from_file(const std::string& text, const std::vector<std::size_t>& pieces, std::int64_t start,
    Fault fault, unsigned place, std::size_t& fed)
{
    const int file = ::memfd_create("reading_fuzz", MFD_CLOEXEC);
    if (file < 0) {
        std::abort();
    }
    const std::string before(static_cast<std::size_t>(start), '7');
    write_all(file, before.data(), before.size());
    FedFile buffer(file, start, text, pieces, fault, place);
    std::istream input(&buffer);
    const Read read = read_both(input, [&](int i, Read& so_far) {
        so_far.before[i] = offset_of(file);
        if (fault == Fault::refused_give_back && static_cast<unsigned>(i) == (place & 1U)) {
            // As a sandbox or a descriptor swapped for a pipe refuses it.
            so_far.synced[i]
                = with_file_as(file, pipe_ends()[0], [&buffer] { return buffer.pubsync(); });
        } else {
            so_far.synced[i] = buffer.pubsync();
        }
        so_far.after[i] = offset_of(file);
    });
    if ((buffer.give_back_error() != 0) != (read.synced[0] != 0 || read.synced[1] != 0)
        || (buffer.read_error() != 0) != buffer.read_failed_here()) {
        std::abort();
    }
    fed = buffer.read_failed_here() ? buffer.taken_by_reads() : text.size();
    ::close(file);
    return read;
}

// Reads `text` through the buffer from a socket, one read per piece.
Read from_socket(const std::string& text, const std::vector<std::size_t>& pieces)
{
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        std::abort();
    }
    // A writer of its own, as many small pieces can fill the socket's buffer.
    std::thread writer([&text, &pieces, sender = ends[1]] {
        std::size_t at = 0;
        for (const std::size_t piece : pieces) {
            write_all(sender, text.data() + at, piece);
            at += piece;
        }
        ::close(sender);
    });
    InputBuffer buffer(ends[0]);
    std::istream input(&buffer);
    const Read read
        = read_both(input, [&buffer](int i, Read& so_far) { so_far.synced[i] = buffer.pubsync(); });
    if (buffer.read_error() != 0 || buffer.give_back_error() != 0) {
        std::abort();
    }
    // The writer may wait for room that only reads make: the rest is read
    // and dropped, so that it can end.
    char drop[console_buffer_size];
    while (::read(ends[0], drop, sizeof drop) > 0) {}
    writer.join();
    ::close(ends[0]);
    return read;
}

std::size_t piece_size(std::uint8_t v)
{
    return v < 128 ? std::size_t{v} + 1 : (std::size_t{v} - 127) * 64;
}

// What std::istringstream makes of `text`, and where it stands after each
// read: there the file's offset must be after a give-back.
Read oracle(const std::string& text, std::int64_t taken[2])
{
    std::istringstream stream(text);
    return read_both(stream, [&stream, taken](int i, Read& /*so_far*/) {
        taken[i] = static_cast<std::int64_t>(
            stream.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
    });
}

// After each give-back that worked the offset is just after what was
// taken, and after a refused one, as asked or after one, it stays where it
// stood. `refusal_asked[i]`: whether the bytes asked for give-back i to be
// refused.
void check_give_backs(
    const Read& got, std::int64_t start, const std::int64_t taken[2], const bool refusal_asked[2])
{
    bool refused = false;
    for (int i = 0; i < 2; ++i) {
        if (got.synced[i] == 0) {
            if (refused || got.after[i] != start + taken[i]) {
                std::abort();
            }
        } else {
            refused = refused || refusal_asked[i];
            if (!refused || got.after[i] != got.before[i]) {
                std::abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t header = 4;
    if (size < header || size > 65536) {
        return 0;
    }
    const bool seekable = (data[0] & 1U) != 0;
    const std::size_t count = std::min<std::size_t>((data[0] >> 1U) & 15U, size - header);
    const auto fault = static_cast<Fault>((data[0] >> 5U) & 3U);
    const unsigned place = data[1];
    const std::int64_t start = data[2] | (data[3] << 8U);
    std::vector<std::size_t> sizes;
    sizes.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        sizes.push_back(piece_size(data[header + i]));
    }
    const std::string text(data + header + count, data + size);
    std::vector<std::size_t> pieces;
    std::size_t left = text.size();
    for (const std::size_t piece : sizes) {
        if (left == 0) {
            break;
        }
        pieces.push_back(std::min(piece, left));
        left -= pieces.back();
    }

    if (!seekable) {
        // A packet longer than a read loses its rest, so none is.
        std::vector<std::size_t> packets;
        for (std::size_t piece : pieces) {
            for (; piece > console_buffer_size; piece -= console_buffer_size) {
                packets.push_back(console_buffer_size);
            }
            packets.push_back(piece);
        }
        for (; left > 0; left -= packets.back()) {
            packets.push_back(std::min(left, console_buffer_size));
        }
        std::int64_t taken[2] = {0, 0};
        if (!same_values(from_socket(text, packets), oracle(text, taken))) {
            std::abort();
        }
        return 0;
    }
    std::size_t fed = 0;
    const Read got = from_file(text, pieces, start, fault, place, fed);
    // A failed read is the end of the input to the stream.
    std::int64_t taken[2] = {0, 0};
    if (!same_values(got, oracle(text.substr(0, fed), taken))) {
        std::abort();
    }
    const bool refusal_asked[2] = {fault == Fault::refused_give_back && (place & 1U) == 0,
        fault == Fault::refused_give_back && (place & 1U) == 1};
    check_give_backs(got, start, taken, refusal_asked);
    return 0;
}
