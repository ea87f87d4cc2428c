#pragma once

#include <array>
#include <streambuf>

// A stream buffer straight on a file descriptor, for one direction: reading
// or writing. Each read(2) or write(2) that a signal interrupts (EINTR) is
// made again, and a partial write goes on from where it stopped, where C's
// stdio takes either for a failure: a number half read or a line half
// written is never lost nor repeated. The first call that fails ends the
// buffer: it keeps that call's reason and neither reads nor writes again.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int descriptor);

    // The errno of the call that failed, 0 while none has.
    [[nodiscard]] int error() const;
    // Writes what is buffered and closes the descriptor, whatever happened
    // before; the reason of the first failure, this close's included, or 0.
    int close();

protected:
    int_type underflow() override;
    int_type overflow(int_type c) override;
    int sync() override;

private:
    // Writes what is buffered; false, with the reason kept, if that fails.
    bool flush();

    int descriptor_;
    int error_ = 0;
    // Not cleared: only what a read or a write put there is looked at.
    std::array<char, 4096> buffer_;
};

// Standard input and output for as long as it lives: std::cin and std::cout
// read and write descriptors 0 and 1 through a DescriptorBuffer each, and
// keep the library's formatted reading and writing. They get their own
// buffers back at its end.
class Console {
public:
    Console() noexcept;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    Console(Console&&) = delete;
    Console& operator=(Console&&) = delete;
    ~Console();

    // The reason standard input, or standard output, failed; 0 while it has
    // not.
    [[nodiscard]] int read_error() const noexcept;
    [[nodiscard]] int write_error() const noexcept;
    // Flushes and closes standard output: what DescriptorBuffer::close gives.
    int close_output() noexcept;

private:
    DescriptorBuffer input_;
    DescriptorBuffer output_;
    std::streambuf* own_input_;
    std::streambuf* own_output_;
};
