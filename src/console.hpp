#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <ostream>
#include <streambuf>

// A stream buffer straight on a file descriptor, for one direction: reading
// or writing. A call that a signal interrupts (EINTR) is made again, however
// often, and a write goes on after a partial one from the first byte not yet
// written, so that a stop and continue of the program (job control, a
// debugger) loses no byte and repeats none. A write that moves no byte is
// taken for a full device (ENOSPC), as it would otherwise be made again for
// ever. The first read or write that fails ends the buffer: it keeps that
// call's reason and neither reads nor writes again.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int descriptor) noexcept;
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;
    DescriptorBuffer(DescriptorBuffer&&) = delete;
    DescriptorBuffer& operator=(DescriptorBuffer&&) = delete;
    // Writes what is still buffered, as a file's buffer does.
    ~DescriptorBuffer() override;

    // The errno of the read or write that failed, 0 while none has.
    [[nodiscard]] int error() const noexcept;
    // Reading: moves the descriptor's offset back to just after the last
    // character taken, so that whoever reads the same open file next (a
    // shell's next command, `read`, `cat`) goes on from there. Whether the
    // descriptor can seek is found out before the first read; one that
    // cannot, for whatever reason (a pipe, a terminal, a socket, a sandbox
    // that refuses the call), keeps what it gave, and that is no failure.
    // The reason the seek failed, or 0; it is kept (give_back_error()).
    int give_back() noexcept;
    [[nodiscard]] int give_back_error() const noexcept;
    // Writing: writes what is buffered and closes the descriptor, whatever
    // happened before; the reason of the first failure, this close's
    // included, or 0.
    int close() noexcept;

protected:
    int_type underflow() override;
    int_type overflow(int_type c) override;
    int sync() override;

private:
    // Writes what is buffered; false, with the reason kept, if that fails.
    bool flush() noexcept;

    int descriptor_;
    int error_ = 0;
    int give_back_error_ = 0;
    // Reading: whether the descriptor has been asked if it can seek, and
    // the offset of the buffer's end in the file, -1 where it cannot seek.
    bool asked_offset_ = false;
    std::int64_t offset_ = -1;
    // Not cleared: only what a read or a write put there is looked at.
    std::array<char, 4096> buffer_;
};

// The program's three standard streams, each through a DescriptorBuffer of
// its own: the library's formatted reading and writing on top, the
// descriptors' own calls beneath. As with std::cin, std::cout and std::cerr,
// reading input and writing an error message first flush the output.
class Console {
public:
    explicit Console(int input = 0, int output = 1, int errors = 2) noexcept;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    Console(Console&&) = delete;
    Console& operator=(Console&&) = delete;
    ~Console() = default;

    std::istream& input() noexcept;
    std::ostream& output() noexcept;
    std::ostream& errors() noexcept;

    // The reason the input, or the output, failed; 0 while it has not.
    [[nodiscard]] int read_error() const noexcept;
    [[nodiscard]] int write_error() const noexcept;
    // The input's DescriptorBuffer::give_back and give_back_error.
    int give_back_input() noexcept;
    [[nodiscard]] int give_back_error() const noexcept;
    // Flushes and closes the output: what DescriptorBuffer::close gives.
    int close_output() noexcept;

private:
    DescriptorBuffer input_buffer_;
    DescriptorBuffer output_buffer_;
    DescriptorBuffer error_buffer_;
    std::istream input_;
    std::ostream output_;
    std::ostream errors_;
};
