#include "console.hpp"

#include <cerrno>

#ifdef _WIN32
// The C runtime's descriptors, in text mode as standard input and output
// start: CRLF line ends are made and taken away here, as stdio does.
#include <io.h>
namespace {
constexpr int standard_input = 0;
constexpr int standard_output = 1;
constexpr int standard_error = 2;
int read_some(int descriptor, char* into, std::size_t size)
{
    return ::_read(descriptor, into, static_cast<unsigned int>(size));
}
int write_some(int descriptor, const char* from, std::size_t size)
{
    return ::_write(descriptor, from, static_cast<unsigned int>(size));
}
// Text mode takes the CR of each line end away, so a count of characters
// read is no count of the file's bytes: the offset is left where it is,
// as Windows' own stdio leaves it.
int seek_back(int /*descriptor*/, std::ptrdiff_t /*characters*/)
{
    return 0;
}
int close_descriptor(int descriptor)
{
    return ::_close(descriptor);
}
} // namespace
#else
#include <unistd.h>
namespace {
constexpr int standard_input = STDIN_FILENO;
constexpr int standard_output = STDOUT_FILENO;
constexpr int standard_error = STDERR_FILENO;
ssize_t read_some(int descriptor, char* into, std::size_t size)
{
    return ::read(descriptor, into, size);
}
ssize_t write_some(int descriptor, const char* from, std::size_t size)
{
    return ::write(descriptor, from, size);
}
// A descriptor that cannot seek (ESPIPE) stays as it is.
int seek_back(int descriptor, std::ptrdiff_t characters)
{
    return ::lseek(descriptor, -static_cast<off_t>(characters), SEEK_CUR) >= 0 || errno == ESPIPE
        ? 0
        : errno;
}
int close_descriptor(int descriptor)
{
    return ::close(descriptor);
}
} // namespace
#endif

DescriptorBuffer::DescriptorBuffer(int descriptor) noexcept
    : descriptor_(descriptor)
{
}

DescriptorBuffer::~DescriptorBuffer()
{
    if (error_ == 0 && pptr() != pbase()) {
        flush();
    }
}

int DescriptorBuffer::error() const noexcept
{
    return error_;
}

DescriptorBuffer::int_type DescriptorBuffer::underflow()
{
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    if (error_ != 0) {
        return traits_type::eof();
    }
    auto got = read_some(descriptor_, buffer_.data(), buffer_.size());
    while (got < 0 && errno == EINTR) {
        got = read_some(descriptor_, buffer_.data(), buffer_.size());
    }
    if (got < 0) {
        error_ = errno;
    }
    if (got <= 0) {
        return traits_type::eof();
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
    return traits_type::to_int_type(*gptr());
}

bool DescriptorBuffer::flush() noexcept
{
    const char* next = pbase();
    while (next < pptr()) {
        const auto written = write_some(descriptor_, next, static_cast<std::size_t>(pptr() - next));
        if (written > 0) {
            next += written;
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            error_ = written == 0 ? ENOSPC : errno;
            setp(nullptr, nullptr);
            return false;
        }
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c)
{
    if (error_ != 0 || !flush()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int DescriptorBuffer::sync()
{
    return error_ == 0 && flush() ? 0 : -1;
}

int DescriptorBuffer::give_back() noexcept
{
    const auto unread = egptr() - gptr();
    if (error_ != 0 || unread == 0) {
        return 0;
    }
    error_ = seek_back(descriptor_, unread);
    setg(buffer_.data(), buffer_.data(), buffer_.data());
    return error_;
}

int DescriptorBuffer::close() noexcept
{
    const bool flushed = error_ == 0 && flush();
    // Not made again on EINTR: Linux releases the descriptor even then, so
    // a second close would fail with EBADF and hide the reason.
    if (close_descriptor(descriptor_) != 0 && flushed) {
        error_ = errno;
    }
    descriptor_ = -1;
    setp(nullptr, nullptr);
    return error_;
}

Console::Console() noexcept
    : input_buffer_(standard_input)
    , output_buffer_(standard_output)
    , error_buffer_(standard_error)
    , input_(&input_buffer_)
    , output_(&output_buffer_)
    , errors_(&error_buffer_)
{
    input_.tie(&output_);
    errors_.tie(&output_);
}

std::istream& Console::input() noexcept
{
    return input_;
}

std::ostream& Console::output() noexcept
{
    return output_;
}

std::ostream& Console::errors() noexcept
{
    return errors_;
}

int Console::read_error() const noexcept
{
    return input_buffer_.error();
}

int Console::write_error() const noexcept
{
    return output_buffer_.error();
}

int Console::give_back_input() noexcept
{
    return input_buffer_.give_back();
}

int Console::close_output() noexcept
{
    return output_buffer_.close();
}
