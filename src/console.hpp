#pragma once

#include <array>
#include <istream>
#include <ostream>
#include <streambuf>

// A stream buffer straight on a file descriptor, for one direction: reading
// or writing. A call that a signal interrupts (EINTR) is made again, however
// often, and a write goes on after a partial one from the first byte not yet
// written, so that a stop and continue of the program (job control, a
// debugger) loses no byte and repeats none. A write that moves no byte is
// taken for a full device (ENOSPC), as it would otherwise be made again for
// ever. The first call that fails ends the buffer: it keeps that call's
// reason and neither reads nor writes again.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int descriptor) noexcept;
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;
    DescriptorBuffer(DescriptorBuffer&&) = delete;
    DescriptorBuffer& operator=(DescriptorBuffer&&) = delete;
    // Writes what is still buffered.
    ~DescriptorBuffer() override;

    // The errno of the call that failed, 0 while none has.
    [[nodiscard]] int error() const noexcept;
    // Reading: moves the descriptor's offset back over what was read but
    // not taken, so that whoever reads the same open file next (a shell's
    // next command, `read`, `cat`) goes on just after the last character
    // taken. A descriptor that cannot seek (a pipe, a terminal, a socket)
    // keeps what it gave; that is no failure. The reason this failed, or 0.
    int give_back() noexcept;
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
    // Not cleared: only what a read or a write put there is looked at.
    std::array<char, 4096> buffer_;
};

// The program's three standard streams, on descriptors 0, 1 and 2, each
// through a DescriptorBuffer of its own: the library's formatted reading and
// writing on top, the descriptors' own calls beneath. As with std::cin,
// std::cout and std::cerr, reading input and writing an error message first
// flush the output.
class Console {
public:
    Console() noexcept;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    Console(Console&&) = delete;
    Console& operator=(Console&&) = delete;
    ~Console() = default;

    std::istream& input() noexcept;
    std::ostream& output() noexcept;
    std::ostream& errors() noexcept;

    // The reason standard input, or standard output, failed; 0 while it has
    // not.
    [[nodiscard]] int read_error() const noexcept;
    [[nodiscard]] int write_error() const noexcept;
    // Gives back the input read but not taken (DescriptorBuffer::give_back);
    // the reason it could not be, or 0.
    int give_back_input() noexcept;
    // Flushes and closes standard output: what DescriptorBuffer::close gives.
    int close_output() noexcept;

private:
    DescriptorBuffer input_buffer_;
    DescriptorBuffer output_buffer_;
    DescriptorBuffer error_buffer_;
    std::istream input_;
    std::ostream output_;
    std::ostream errors_;
};
