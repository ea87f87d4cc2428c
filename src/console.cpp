#include "console.hpp"

#include <cerrno>

#ifdef _WIN32
// The C runtime's descriptors. In text mode, as standard input and output
// start, the runtime itself makes and takes away the CR of each line end.
#include <io.h>
namespace {
int read_some(int descriptor, char* into, std::size_t size)
{
    return ::_read(descriptor, into, static_cast<unsigned int>(size));
}
int write_some(int descriptor, const char* from, std::size_t size)
{
    return ::_write(descriptor, from, static_cast<unsigned int>(size));
}
// Standard input starts in text mode, which takes the CR of each line end
// away, so a count of characters read is no count of the file's bytes: it
// is taken for a descriptor that cannot seek, as Windows' own stdio leaves
// the offset where it is.
std::int64_t offset_of(int /*descriptor*/)
{
    return -1;
}
int seek_to(int /*descriptor*/, std::int64_t /*offset*/)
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
ssize_t read_some(int descriptor, char* into, std::size_t size)
{
    return ::read(descriptor, into, size);
}
ssize_t write_some(int descriptor, const char* from, std::size_t size)
{
    return ::write(descriptor, from, size);
}
// -1 where the descriptor cannot seek, whatever the reason.
std::int64_t offset_of(int descriptor)
{
    return ::lseek(descriptor, 0, SEEK_CUR);
}
// The reason the seek failed, or 0.
int seek_to(int descriptor, std::int64_t offset)
{
    return ::lseek(descriptor, static_cast<off_t>(offset), SEEK_SET) == -1 ? errno : 0;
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
    // After a failure or the close there is no put area.
    if (pptr() != pbase()) {
        flush();
    }
}

int DescriptorBuffer::error() const noexcept
{
    return error_;
}

int DescriptorBuffer::give_back_error() const noexcept
{
    return give_back_error_;
}

DescriptorBuffer::int_type DescriptorBuffer::underflow()
{
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    if (error_ != 0) {
        return traits_type::eof();
    }
    if (!asked_offset_) {
        asked_offset_ = true;
        offset_ = offset_of(descriptor_);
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
    if (offset_ >= 0) {
        offset_ += got;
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
    if (offset_ < 0 || unread == 0) {
        return 0;
    }
    offset_ -= unread;
    setg(buffer_.data(), buffer_.data(), buffer_.data());
    give_back_error_ = seek_to(descriptor_, offset_);
    if (give_back_error_ != 0) {
        // Where the offset now stands is not known.
        offset_ = -1;
    }
    return give_back_error_;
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

Console::Console(int input, int output, int errors) noexcept
    : input_buffer_(input)
    , output_buffer_(output)
    , error_buffer_(errors)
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

int Console::give_back_error() const noexcept
{
    return input_buffer_.give_back_error();
}

int Console::close_output() noexcept
{
    return output_buffer_.close();
}
