/*
 * Starts a child process on Windows, feeds and reads its standard streams, and collects its exit
 * code and CPU time. The constructor asks for a pair of ends per stream, hands the child's ends
 * over by inheritance and keeps its own in in_, out_ and err_. From then on send writes to the
 * child, read_within reads from it with a time limit, and wait_within takes the result. stop
 * closes what is left and ends a process still held. SharedFile lends its children duplicates of
 * one handle, so they and it move a single file offset. Stream kinds and job control that the
 * harness does not offer here throw.
 */
#include "process.hpp"

#include <windows.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace {

// Callers go here straight after the failed call, as the message comes from the thread's last
// error.
[[noreturn]] void fail(const std::string& what)
{
    const DWORD code = GetLastError();
    char* text = nullptr;
    FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // FormatMessageA leaves text null for a code it has no message for, so the number stands in.
    std::string reason = text != nullptr ? text : "error " + std::to_string(code);
    LocalFree(text);
    reason.erase(reason.find_last_not_of(" \r\n") + 1); // the system's text ends in a newline
    throw std::runtime_error(what + ": " + reason);
}

// One argument, quoted so that the child's C runtime reads it back as it is.
std::string quoted(const std::string& word)
{
    // Backslashes alone need no quotes, as they are literal unless a double quote follows. An
    // empty word does need them, or it would vanish from the command line.
    if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos) {
        return word;
    }
    std::string out = "\"";
    // Counts the backslashes held back until the character after them shows whether they must be
    // doubled.
    std::size_t backslashes = 0;
    for (const char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Before a double quote each backslash is doubled and one more escapes the quote: one
        // backslash and a quote become three backslashes and a quote. Before another character the
        // run is written as it was.
        out.append(c == '"' ? (backslashes * 2) + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // The closing quote follows these, so they are doubled without the extra one: a word ending in
    // one backslash ends in two, then the quote.
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

// A pipe the child inherits one end of; this process's end is not inherited,
// or the child would hold its own pipe open.
void make_pipe(HANDLE& read_end, HANDLE& write_end, bool child_reads)
{
    // Both ends start out inheritable, and the end that stays here then loses the flag.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (CreatePipe(&read_end, &write_end, &inherit, 0) == 0) {
        fail("CreatePipe");
    }
    SetHandleInformation(child_reads ? write_end : read_end, HANDLE_FLAG_INHERIT, 0);
}

// Reads whatever is there; false at end of output.
bool read_some(HANDLE from, std::string& into)
{
    std::array<char, 4096> buffer{};
    DWORD got = 0;
    if (ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) == 0) {
        if (GetLastError() == ERROR_BROKEN_PIPE) {
            return false;
        }
        fail("ReadFile");
    }
    into.append(buffer.data(), got);
    return true;
}

} // namespace

// A named pipe in no-wait mode at the child's end, which reads from it:
// anonymous pipes have no such mode.
Child::Ends Child::pipe_ends(bool child_reads, bool nonblocking)
{
    Ends ends;
    if (!nonblocking) {
        HANDLE read_end = nullptr;
        HANDLE write_end = nullptr;
        make_pipe(read_end, write_end, child_reads);
        ends.child = child_reads ? read_end : write_end;
        ends.ours = child_reads ? write_end : read_end;
        return ends;
    }
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    // The process id and the counter keep the names of concurrent test processes and successive
    // calls apart.
    const std::string name = R"(\\.\pipe\divide-test-)" + std::to_string(GetCurrentProcessId())
        + "-" + std::to_string(now.QuadPart);
    // No security attributes are given, so this end is not inherited.
    ends.ours = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_NOWAIT,
        1, 4096, 4096, 0, nullptr);
    if (ends.ours == INVALID_HANDLE_VALUE) {
        fail("CreateNamedPipe");
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // Changing the mode of a handle opened for reading also needs the right to write attributes.
    ends.child = CreateFileA(
        name.c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES, 0, &inherit, OPEN_EXISTING, 0, nullptr);
    if (ends.child == INVALID_HANDLE_VALUE) {
        fail("open " + name);
    }
    DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    if (SetNamedPipeHandleState(ends.child, &mode, nullptr, nullptr) == 0) {
        fail("SetNamedPipeHandleState");
    }
    return ends;
}

// The file must exist already: it is neither created nor truncated. This process keeps no end of
// it.
Child::Ends Child::file_ends(const std::string& path, bool for_writing)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE file = CreateFileA(path.c_str(), for_writing ? GENERIC_WRITE : GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        fail("open " + path);
    }
    return {file, no_handle};
}

Child::Ends Child::socket_ends(const std::string& /*sent*/, bool /*reset*/)
{
    throw std::runtime_error("the harness makes no socket on Windows");
}

Child::Ends Child::socket_with_timeouts_ends(const std::string& /*filler*/)
{
    throw std::runtime_error("the harness makes no socket on Windows");
}

// A duplicate refers to the same open file, so what the child reads or writes moves the offset
// that rest continues from. Opening the path again would give a separate offset.
Child::Ends Child::shared_ends(const SharedFile& file)
{
    HANDLE copy = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), file.handle_, GetCurrentProcess(), &copy, 0, TRUE,
            DUPLICATE_SAME_ACCESS)
        == 0) {
        fail("DuplicateHandle");
    }
    return {copy, no_handle};
}

SharedFile::SharedFile(const std::string& text)
{
    std::array<char, MAX_PATH + 1> folder{};
    std::array<char, MAX_PATH + 1> name{};
    if (GetTempPathA(static_cast<DWORD>(folder.size()), folder.data()) == 0
        || GetTempFileNameA(folder.data(), "div", 0, name.data()) == 0) {
        fail("GetTempFileName");
    }
    path_ = name.data();
    // GetTempFileNameA has already created the file to reserve its name, so this opens it again,
    // emptied.
    const HANDLE file = CreateFileA(path_.c_str(), GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY,
        nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        fail("open " + path_);
    }
    handle_ = file;
    DWORD written = 0;
    // The offset goes back to the start so that the first child reads the text from its beginning;
    // SetFilePointer returns the new position, hence the comparison with 0.
    if (WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) == 0
        || written != text.size() || SetFilePointer(file, 0, nullptr, FILE_BEGIN) != 0) {
        fail("write " + path_);
    }
}

SharedFile::~SharedFile()
{
    // Closed first, as the handle was opened without delete sharing and would block the deletion.
    CloseHandle(handle_);
    DeleteFileA(path_.c_str());
}

// Not const: it moves the offset the children share.
std::string SharedFile::rest() // NOLINT(readability-make-member-function-const)
{
    // Reading starts at the shared offset, so the result is what the children left unread, and a
    // second call returns only what lies beyond that.
    std::string all;
    std::array<char, 4096> buffer{};
    DWORD got = 0;
    while (ReadFile(handle_, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) != 0
        && got > 0) {
        all.append(buffer.data(), got);
    }
    return all;
}

std::string no_pseudo_terminal()
{
    return "the harness makes no terminal on Windows";
}

Child::Ends Child::terminal_ends(Stream::Kind /*kind*/)
{
    throw std::runtime_error(no_pseudo_terminal());
}

// Resetting the handle makes a second close do nothing, which stop relies on.
void Child::close(void*& handle)
{
    if (handle != no_handle) {
        CloseHandle(handle);
        handle = no_handle;
    }
}

Child::Child(const std::vector<std::string>& command, const Stream& in, const Stream& out)
{
    const Ends input = make_ends(in, true);
    const Ends output = make_ends(out, false);
    const Ends errors = make_ends({}, false);

    std::string line;
    for (const auto& word : command) {
        line += (line.empty() ? "" : " ") + quoted(word);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.child;
    startup.hStdOutput = output.child;
    startup.hStdError = errors.child;
    PROCESS_INFORMATION started{};
    // A start that fails fails the test; where wine fails it for its own
    // reasons, the Windows build's emulator runs the test once more.
    const BOOL ok = CreateProcessA(command.front().c_str(), line.data(), nullptr, nullptr, TRUE, 0,
        nullptr, nullptr, &startup, &started);
    // Saved now, since closing handles may overwrite the last error before fail reads it.
    const DWORD reason = GetLastError();
    // While this process held the child's output ends, the pipes would never report end of output.
    for (HANDLE end : {input.child, output.child, errors.child}) {
        close(end);
    }
    in_ = input.ours;
    out_ = output.ours;
    err_ = errors.ours;
    if (ok == 0) {
        // A constructor that throws runs no destructor, so the ends kept here are closed by hand.
        stop();
        SetLastError(reason);
        fail("cannot start " + command.front());
    }
    CloseHandle(started.hThread);
    process_ = started.hProcess;
}

void Child::stop()
{
    close(in_);
    close(out_);
    close(err_);
    if (process_ != no_handle) {
        // Termination is only requested here; the wait makes sure the process has gone before the
        // handle is closed.
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, INFINITE);
        close(process_);
    }
}

// Not const: it changes what the child sees.
void Child::send(std::string_view input) // NOLINT(readability-make-member-function-const)
{
    while (!input.empty()) {
        DWORD sent = 0;
        if (WriteFile(in_, input.data(), static_cast<DWORD>(input.size()), &sent, nullptr) == 0) {
            const DWORD reason = GetLastError();
            if (reason == ERROR_NO_DATA || reason == ERROR_BROKEN_PIPE) {
                return; // the child is gone; its outcome tells the rest
            }
            fail("WriteFile");
        }
        // A write may take only part of the input; the loop offers the remainder again.
        input.remove_prefix(sent);
    }
}

void Child::await_asleep() // NOLINT(readability-convert-member-functions-to-static)
{
    throw std::runtime_error("the harness cannot see a process asleep on Windows");
}

void Child::stop_and_continue() // NOLINT(readability-convert-member-functions-to-static)
{
    throw std::runtime_error("Windows stops no process as job control does");
}

// Anonymous pipes have no timed read: look, and sleep a little between looks.
bool Child::read_within(void* from, std::chrono::milliseconds limit, std::string& into)
{
    // The result is false only at end of output. True means that some output was appended or that
    // time ran out with nothing added, so callers compare the string to tell. A limit of zero
    // still looks once.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        DWORD available = 0;
        if (PeekNamedPipe(from, nullptr, 0, nullptr, &available, nullptr) == 0) {
            return false; // the child closed its end and all has been read
        }
        if (available > 0) {
            return read_some(from, into);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return true;
        }
        Sleep(1);
    }
}

// On a timeout the process stays open and may be waited for again. Once an exit code is returned
// the handle is gone, and stop has no process left to end.
std::optional<int> Child::wait_within(std::chrono::milliseconds limit)
{
    if (WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD status = 0;
    if (GetExitCodeProcess(process_, &status) == 0) {
        fail("GetExitCodeProcess");
    }
    // Each time in units of 100 ns.
    FILETIME created{};
    FILETIME ended{};
    FILETIME kernel{};
    FILETIME user{};
    if (GetProcessTimes(process_, &created, &ended, &kernel, &user) != 0) {
        // The high half matters: the low 32 bits alone wrap after about 429 seconds.
        const auto ticks = [](FILETIME time) {
            return (std::uint64_t{time.dwHighDateTime} << 32U) | time.dwLowDateTime;
        };
        // Ten ticks make a microsecond: 150000 kernel and 50000 user ticks give 20000
        // microseconds, or 20 ms.
        cpu_ = std::chrono::microseconds(
            static_cast<std::int64_t>((ticks(kernel) + ticks(user)) / 10));
    }
    close(process_);
    // Codes with the top bit set come out negative: 0xC0000005, an access violation, becomes
    // -1073741819.
    return static_cast<int>(status);
}
