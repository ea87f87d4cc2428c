// Compiled, never run, by hardening.sh: a function that a stack protector
// guards (a local array) and a copy into it whose length only run time
// knows, which fortification turns into a checked call (__memcpy_chk).
#include <cstddef>
#include <cstring>

int main(int argc, char** argv)
{
    char buffer[16] = {};
    std::memcpy(buffer, argv[0], static_cast<std::size_t>(argc));
    return buffer[argc - 1];
}
