#include "console.hpp"

#include <cerrno>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
namespace {
int read_some(int descriptor, char* into, std::size_t size)
{
    return ::_read(descriptor, into, static_cast<unsigned int>(size));
}
int write_some(int descriptor, const char* from, std::size_t size)
{
    return ::_write(descriptor, from, static_cast<unsigned int>(size));
}
// Only a disk file can seek: -1 for a console or a pipe.
std::int64_t offset_of(int descriptor)
{
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
    if (handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_DISK) {
        return -1;
    }
    return ::_lseeki64(descriptor, 0, SEEK_CUR);
}
// A file that can seek is read in binary mode, so that the characters read
// are its bytes, and their count an offset: text mode takes the CR of each
// line end away, which the extraction takes for white space anyway. A
// console or a pipe keeps text mode, in which Ctrl-Z ends what is typed.
void read_bytes_as_they_are(int descriptor)
{
    ::_setmode(descriptor, _O_BINARY);
}
int seek_to(int descriptor, std::int64_t offset)
{
    return ::_lseeki64(descriptor, offset, SEEK_SET) == -1 ? -1 : 0;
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
// POSIX reads a file's bytes as they are.
void read_bytes_as_they_are(int /*descriptor*/) {}
int seek_to(int descriptor, std::int64_t offset)
{
    return ::lseek(descriptor, static_cast<off_t>(offset), SEEK_SET) == -1 ? -1 : 0;
}
int close_descriptor(int descriptor)
{
    return ::close(descriptor);
}
} // namespace
#endif

InputBuffer::InputBuffer(int descriptor) noexcept
    : descriptor_(descriptor)
{
}

int InputBuffer::read_error() const noexcept
{
    return read_error_;
}

int InputBuffer::give_back_error() const noexcept
{
    return give_back_error_;
}

InputBuffer::int_type InputBuffer::underflow()
{
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    if (read_error_ != 0) {
        return traits_type::eof();
    }
    if (!asked_offset_) {
        asked_offset_ = true;
        end_offset_ = offset_of(descriptor_);
        descriptor_offset_ = end_offset_;
        if (end_offset_ >= 0) {
            read_bytes_as_they_are(descriptor_);
        }
    }
    // After a give-back the read goes on after what the buffer holds.
    if (descriptor_offset_ != end_offset_) {
        if (seek_to(descriptor_, end_offset_) != 0) {
            read_error_ = errno;
            return traits_type::eof();
        }
        descriptor_offset_ = end_offset_;
    }
    auto got = read_some(descriptor_, buffer_.data(), buffer_.size());
    while (got < 0 && errno == EINTR) {
        got = read_some(descriptor_, buffer_.data(), buffer_.size());
    }
    if (got < 0) {
        read_error_ = errno;
    }
    if (got <= 0) {
        return traits_type::eof();
    }
    if (end_offset_ >= 0) {
        end_offset_ += got;
        descriptor_offset_ = end_offset_;
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
    return traits_type::to_int_type(*gptr());
}

int InputBuffer::sync()
{
    if (end_offset_ < 0 || give_back_error_ != 0) {
        return give_back_error_ == 0 ? 0 : -1;
    }
    // The buffer keeps what it holds; only the offset moves.
    const std::int64_t taken_to = end_offset_ - (egptr() - gptr());
    if (taken_to != descriptor_offset_) {
        if (seek_to(descriptor_, taken_to) != 0) {
            // A seek that fails leaves the offset where it stood.
            give_back_error_ = errno;
            return -1;
        }
        descriptor_offset_ = taken_to;
    }
    return 0;
}

OutputBuffer::OutputBuffer(int descriptor) noexcept
    : descriptor_(descriptor)
{
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

OutputBuffer::~OutputBuffer()
{
    // After a failure or the close there is no put area.
    if (pptr() != pbase()) {
        flush();
    }
}

int OutputBuffer::error() const noexcept
{
    return error_;
}

bool OutputBuffer::flush() noexcept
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

OutputBuffer::int_type OutputBuffer::overflow(int_type c)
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

int OutputBuffer::sync()
{
    return error_ == 0 && flush() ? 0 : -1;
}

int OutputBuffer::close() noexcept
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
    return input_buffer_.read_error();
}

int Console::write_error() const noexcept
{
    return output_buffer_.error();
}

void Console::give_back_input() noexcept
{
    input_buffer_.pubsync();
}

int Console::give_back_error() const noexcept
{
    return input_buffer_.give_back_error();
}

int Console::close_output() noexcept
{
    return output_buffer_.close();
}
