// Compiled, never run, by hardening.sh: a function that a stack protector
// guards (a local array), a copy into it whose length only run time knows,
// which fortification turns into a checked call (__memcpy_chk), and an
// index that the C++ library's assertions check (std::__glibcxx_assert_fail).
#include <array>
#include <cstddef>
#include <cstring>

int main(int argc, char** argv)
{
    std::array<char, 16> buffer = {};
    std::memcpy(buffer.data(), argv[0], static_cast<std::size_t>(argc));
    return buffer[static_cast<std::size_t>(argc - 1)];
}
