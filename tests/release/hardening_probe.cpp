// Compiled, never run, by hardening.sh, as each of the program's sources is:
// a function that a stack protector guards (a local array), a copy into it
// whose length only run time knows, which fortification turns into a
// checked call (__memcpy_chk), a copy into memory whose size only run time
// knows, which only fortification of level 3 checks (__memmove_chk), an
// index that the C++ library's assertions check
// (std::__glibcxx_assert_fail), and a frame far larger than a stack's guard
// page (64 KiB on arm64), which stack-clash protection probes page by page.
#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>

int large_frame(std::size_t index)
{
    std::array<volatile char, std::size_t{1} << 20> frame{};
    frame[index % frame.size()] = 1;
    return frame[(index + 1) % frame.size()];
}

int main(int argc, char** argv)
{
    std::array<char, 16> buffer = {};
    std::memcpy(buffer.data(), argv[0], static_cast<std::size_t>(argc));
    char* copy = static_cast<char*>(std::malloc(static_cast<std::size_t>(argc)));
    if (copy == nullptr) {
        return 1;
    }
    std::memmove(copy, argv[0], std::strlen(argv[0]));
    const int first = copy[0];
    std::free(copy);
    return buffer[static_cast<std::size_t>(argc - 1)] + first + large_frame(buffer.size());
}
