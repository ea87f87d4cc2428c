// close_fails PROGRAM [ARGUMENT...]: runs the program with close(1) failing
// with EIO, as on a file system that reports a lost write only when the
// file is closed. A seccomp filter answers that one call in the kernel's
// place, for the C library's own close too, which a preloaded library would
// not see. It serves a program built for this machine, whose system calls
// it numbers. Where the system takes no filter (qemu-user refuses them), it
// says why and exits 77.

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int cannot_filter = 77;

// The low 32 bits of the first argument, the descriptor.
constexpr std::size_t descriptor_at = offsetof(seccomp_data, args)
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    + 4
#endif
    ;

sock_filter statement(std::uint16_t code, std::uint32_t value)
{
    return {code, 0, 0, value};
}

// Goes on `skip` statements further unless the loaded word is `value`.
sock_filter unless_equal(std::uint32_t value, std::uint8_t skip)
{
    return {BPF_JMP | BPF_JEQ | BPF_K, 0, skip, value};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: close_fails PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    std::array<sock_filter, 6> filter{
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        unless_equal(__NR_close, 3),
        statement(BPF_LD | BPF_W | BPF_ABS, descriptor_at),
        unless_equal(STDOUT_FILENO, 1),
        statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
        statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
        || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        std::fprintf(stderr, "close_fails: no seccomp filter: %s\n", std::strerror(errno));
        return cannot_filter;
    }
    ::execv(argv[1], argv + 1);
    std::fprintf(stderr, "close_fails: cannot run %s: %s\n", argv[1], std::strerror(errno));
    return 127;
}
