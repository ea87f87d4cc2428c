#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <streambuf>

// Stream buffers straight on a file descriptor, one for each direction,
// each with a buffer of this many bytes. A call that a signal interrupts
// (EINTR) is made again, however often, so that a stop and continue (job
// control, a debugger) loses no byte and repeats none. The first call that
// fails ends the buffer: it keeps that call's reason and makes no call of
// that kind again.
constexpr std::size_t console_buffer_size = 4096;

// Reading. What was read stays in the buffer and is taken from there, and
// no part of a file is ever read twice: a file may give other bytes the
// second time (many in /proc give nothing at an offset past 0), and a short
// one is read once. sync() gives back what was read and not taken, as
// POSIX fflush does on a seekable input: the descriptor's offset goes back
// to just after the last character taken, for whoever reads the same open
// file next, while the buffer keeps what it holds; before the next read the
// offset goes to the end of that again, and a seek that fails there fails
// that read. Whether the descriptor can seek is asked before the first
// read; one that cannot (a pipe, a terminal, a sandbox that refuses the
// call) keeps what it gave, and that is no failure. After a failed
// give-back nothing more is given back, and what was read stays readable
// here.
class InputBuffer : public std::streambuf {
public:
    explicit InputBuffer(int descriptor) noexcept;
    // A copy would point into the other's buffer.
    InputBuffer(const InputBuffer&) = delete;
    InputBuffer& operator=(const InputBuffer&) = delete;
    InputBuffer(InputBuffer&&) = delete;
    InputBuffer& operator=(InputBuffer&&) = delete;
    ~InputBuffer() override = default;

    // The errno of the read (or of the seek before it), or of the
    // give-back, that failed; 0 if none.
    [[nodiscard]] int read_error() const noexcept;
    [[nodiscard]] int give_back_error() const noexcept;

protected:
    int_type underflow() override;
    int sync() override;

private:
    int descriptor_;
    int read_error_ = 0;
    int give_back_error_ = 0;
    bool asked_offset_ = false;
    // Offsets in the file, -1 where it cannot seek: that of the get area's
    // end, and the one the descriptor stands at, which a give-back moves
    // back from it.
    std::int64_t end_offset_ = -1;
    std::int64_t descriptor_offset_ = -1;
    // Not cleared: only what a read put there is looked at.
    std::array<char, console_buffer_size> buffer_;
};

// Writing. A write goes on after a partial one from the first byte not yet
// written; one that moves no byte is taken for a full device (ENOSPC), as
// it would otherwise be made again for ever.
class OutputBuffer : public std::streambuf {
public:
    explicit OutputBuffer(int descriptor) noexcept;
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;
    OutputBuffer(OutputBuffer&&) = delete;
    OutputBuffer& operator=(OutputBuffer&&) = delete;
    // Writes what is left, as a file's buffer does: the dialogue flushes
    // each line itself, but the buffer keeps the promise of a standard
    // stream for whatever else writes to it.
    ~OutputBuffer() override;

    // The errno of the write that failed, 0 while none has.
    [[nodiscard]] int error() const noexcept;
    // Writes what is buffered and closes the descriptor, even after a
    // failure; the first failure's reason, the close's included, or 0.
    int close() noexcept;

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool flush() noexcept;

    int descriptor_;
    int error_ = 0;
    std::array<char, console_buffer_size> buffer_;
};

// The program's three standard streams on those buffers. As with std::cin,
// std::cout and std::cerr, reading input and writing an error message first
// flush the output. The dialogue ends each line with std::endl anyway; the
// ties keep the streams' promise for a line that does not, so that a
// prompt is never left unseen while the program waits.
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

    [[nodiscard]] int read_error() const noexcept;
    [[nodiscard]] int write_error() const noexcept;
    // The input buffer's sync(), called directly: std::istream::sync skips
    // it once a read has failed, which is when most is left to give back.
    void give_back_input() noexcept;
    [[nodiscard]] int give_back_error() const noexcept;
    int close_output() noexcept;

private:
    InputBuffer input_buffer_;
    OutputBuffer output_buffer_;
    OutputBuffer error_buffer_;
    std::istream input_;
    std::ostream output_;
    std::ostream errors_;
};
