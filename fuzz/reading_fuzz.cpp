// libFuzzer target for the console's reading: the fuzzer's bytes go through
// the real InputBuffer as the dialogue reads them (x, give back, y, give
// back), and std::istringstream on the same text says what it must take.
//
// The bytes: the first says how the text arrives; bit 0 set, from a memfd,
// which can seek, else from a SOCK_SEQPACKET socket, where each piece is one
// read; bits 1 to 4, how many of the next bytes are piece sizes (each 1 +
// its value). The rest is the text; what the pieces leave goes in pieces of
// 4096 bytes at most.

#include "console.hpp"

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Read {
    std::int32_t x = 48;
    std::int32_t y = 8;
    bool eof = false;
    bool fail = false;
    bool bad = false;
};

bool operator==(const Read& a, const Read& b)
{
    return a.x == b.x && a.y == b.y && a.eof == b.eof && a.fail == b.fail && a.bad == b.bad;
}

// The dialogue's reads on `input`, with `give_back` after each one.
template <typename GiveBack>
Read read_both(std::istream& input, GiveBack give_back)
{
    Read read;
    input >> read.x;
    give_back();
    input >> read.y;
    give_back();
    read.eof = input.eof();
    read.fail = input.fail();
    read.bad = input.bad();
    return read;
}

// The dialogue's reads through the real buffer on `descriptor`, which must
// neither fail to read nor fail to give back.
Read through_buffer(int descriptor)
{
    InputBuffer buffer(descriptor);
    std::istream input(&buffer);
    const Read read = read_both(input, [&buffer] { buffer.pubsync(); });
    if (buffer.read_error() != 0 || buffer.give_back_error() != 0) {
        std::abort();
    }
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
    const Read read = through_buffer(ends[0]);
    // The writer may wait for room that only reads make: the rest is read
    // and dropped, so that it can end.
    char drop[4096];
    while (::read(ends[0], drop, sizeof drop) > 0) {}
    writer.join();
    ::close(ends[0]);
    return read;
}

// Reads `text` through the buffer from a memfd; `offset` is where the
// buffer left it.
Read from_file(const std::string& text, std::int64_t& offset)
{
    const int file = ::memfd_create("reading_fuzz", MFD_CLOEXEC);
    if (file < 0) {
        std::abort();
    }
    write_all(file, text.data(), text.size());
    if (::lseek(file, 0, SEEK_SET) != 0) {
        std::abort();
    }
    const Read read = through_buffer(file);
    offset = ::lseek(file, 0, SEEK_CUR);
    ::close(file);
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 65536) {
        return 0;
    }
    const bool seekable = (data[0] & 1U) != 0;
    const std::size_t count = std::min<std::size_t>((data[0] >> 1U) & 15U, size - 1);
    std::vector<std::size_t> sizes;
    for (std::size_t i = 1; i <= count; ++i) {
        sizes.push_back(std::size_t{data[i]} + 1);
    }
    const std::string text(data + 1 + count, data + size);
    std::vector<std::size_t> pieces;
    std::size_t left = text.size();
    for (const std::size_t piece : sizes) {
        if (left == 0) {
            break;
        }
        pieces.push_back(std::min(piece, left));
        left -= pieces.back();
    }
    for (; left > 0; left -= pieces.back()) {
        pieces.push_back(std::min<std::size_t>(left, 4096));
    }

    std::istringstream oracle(text);
    const Read expected = read_both(oracle, [] {});
    const auto taken = static_cast<std::int64_t>(
        oracle.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in));

    if (seekable) {
        std::int64_t offset = -1;
        if (!(from_file(text, offset) == expected) || offset != taken) {
            std::abort();
        }
    } else if (!(from_socket(text, pieces) == expected)) {
        std::abort();
    }
    return 0;
}
