// faulty_calls RULE... -- PROGRAM [ARGUMENT...]: runs the program with some
// of its system calls answered otherwise, as a device, a file system or a
// strict sandbox may answer them. A rule is CALL[:DESCRIPTOR]=ANSWER:
//   close:1=5     close(1) fails with errno 5 (EIO: a write lost at close)
//   write:1=0     write(1, ...) returns 0, having written nothing
//   readv=38      every readv fails with errno 38 (ENOSYS: no such call)
//   write:1=short write(1, ...) is made with a count of 1, so that every
//                 write of more is a real partial write
//   lseek:0=pass,5  one answer per call, in turn, the last for every call
//                 after: `pass` makes the call as asked, so here the first
//                 lseek(0, ...) is made and every later one fails with EIO
//   write:1=short,pass  the first write(1, ...) partial, every later one
//                 made as asked, so that the one after it may write all it
//                 asks for
// The calls are close, read, write, readv, writev and lseek. A seccomp
// filter answers in the kernel's place, for the C library's own calls too,
// which a preloaded library would not see; a short write or an answer in
// turn is made by this program tracing the other (ptrace). It serves a
// program built for this machine, whose system calls it numbers. Where the
// system takes no filter or tracer (qemu-user refuses both) or this machine's
// registers are not known here, it says why and exits 77.

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <elf.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int cannot_filter = 77;
constexpr int usage_error = 2;

// The low 32 bits of the first argument, the descriptor.
constexpr std::size_t descriptor_at = offsetof(seccomp_data, args)
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    + 4
#endif
    ;

// Answers in turn that make the call as asked, or with a count of 1; the
// others are errno values, 0 for a call that returns 0.
constexpr long pass = -1;
constexpr long shortened = -2;

struct Rule {
    std::vector<int> calls; // the call's numbers: lseek has two on some machines
    long descriptor = -1; // any
    std::vector<long> answers;
    std::size_t answered = 0; // calls answered in turn so far
    // Answered by the filter alone: one errno for every call.
    [[nodiscard]] bool plain() const
    {
        return answers.size() == 1 && answers.front() >= 0;
    }
};

std::vector<int> numbers_of(const std::string& call)
{
    if (call == "close") {
        return {__NR_close};
    }
    if (call == "read") {
        return {__NR_read};
    }
    if (call == "write") {
        return {__NR_write};
    }
    if (call == "readv") {
        return {__NR_readv};
    }
    if (call == "writev") {
        return {__NR_writev};
    }
    if (call == "lseek") {
        return {
#ifdef __NR_lseek
            __NR_lseek,
#endif
#ifdef __NR__llseek
            __NR__llseek,
#endif
        };
    }
    return {};
}

[[noreturn]] void usage(const char* why)
{
    std::fprintf(stderr,
        "faulty_calls: %s\nusage: faulty_calls CALL[:DESCRIPTOR]=ANSWER... -- "
        "PROGRAM [ARGUMENT...]\n",
        why);
    std::exit(usage_error);
}

long answer_of(const std::string& one)
{
    if (one == "pass") {
        return pass;
    }
    if (one == "short") {
        return shortened;
    }
    return std::strtol(one.c_str(), nullptr, 10);
}

Rule rule_of(const std::string& text)
{
    const auto equals = text.find('=');
    if (equals == std::string::npos) {
        usage(("no answer in " + text).c_str());
    }
    std::string call = text.substr(0, equals);
    const std::string answer = text.substr(equals + 1);
    Rule rule;
    if (const auto colon = call.find(':'); colon != std::string::npos) {
        rule.descriptor = std::strtol(call.c_str() + colon + 1, nullptr, 10);
        call.resize(colon);
    }
    rule.calls = numbers_of(call);
    if (rule.calls.empty()) {
        usage(("no such call: " + call).c_str());
    }
    std::size_t start = 0;
    for (;;) {
        const std::string one = answer.substr(start, answer.find(',', start) - start);
        rule.answers.push_back(answer_of(one));
        start += one.size() + 1;
        if (start > answer.size()) {
            return rule;
        }
    }
}

sock_filter statement(std::uint16_t code, std::uint32_t value)
{
    return {code, 0, 0, value};
}

// Goes on `skip` statements further unless the loaded word is `value`.
sock_filter unless_equal(std::uint32_t value, std::uint8_t skip)
{
    return {BPF_JMP | BPF_JEQ | BPF_K, 0, skip, value};
}

// Per call of each rule: load the call's number; unless it is this one,
// skip to the next; where the rule names a descriptor, load the first
// argument and skip unless it is that; answer, or hand the call to the
// tracer with the rule's index.
std::vector<sock_filter> filter_of(const std::vector<Rule>& rules)
{
    std::vector<sock_filter> filter;
    for (std::size_t index = 0; index < rules.size(); ++index) {
        const Rule& rule = rules[index];
        const std::uint32_t action = rule.plain()
            ? SECCOMP_RET_ERRNO
                | (static_cast<std::uint32_t>(rule.answers.front()) & SECCOMP_RET_DATA)
            : SECCOMP_RET_TRACE | static_cast<std::uint32_t>(index);
        for (const int call : rule.calls) {
            const bool any = rule.descriptor < 0;
            filter.push_back(statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
            filter.push_back(unless_equal(static_cast<std::uint32_t>(call), any ? 1 : 3));
            if (!any) {
                filter.push_back(statement(BPF_LD | BPF_W | BPF_ABS, descriptor_at));
                filter.push_back(unless_equal(static_cast<std::uint32_t>(rule.descriptor), 1));
            }
            filter.push_back(statement(BPF_RET | BPF_K, action));
        }
    }
    filter.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    return filter;
}

void install(std::vector<sock_filter>& filter)
{
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
        || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        std::fprintf(stderr, "faulty_calls: no seccomp filter: %s\n", std::strerror(errno));
        std::_Exit(cannot_filter);
    }
}

[[noreturn]] void run(char** command)
{
    ::execv(command[0], command);
    std::fprintf(stderr, "faulty_calls: cannot run %s: %s\n", command[0], std::strerror(errno));
    std::_Exit(127);
}

// The registers of a traced process stopped in a call: the third argument,
// the count; and the call made no more, with `result` in its place.
#if defined(__x86_64__)
unsigned long long& count_of(user_regs_struct& registers)
{
    return registers.rdx;
}
void skip_call(pid_t /*child*/, user_regs_struct& registers, long result)
{
    registers.orig_rax = static_cast<unsigned long long>(-1);
    registers.rax = static_cast<unsigned long long>(result);
}
#elif defined(__aarch64__)
unsigned long long& count_of(user_regs_struct& registers)
{
    return registers.regs[2];
}
void skip_call(pid_t child, user_regs_struct& registers, long result)
{
    int none = -1;
    iovec number{&none, sizeof none};
    ::ptrace(PTRACE_SETREGSET, child, static_cast<long>(NT_ARM_SYSTEM_CALL), &number);
    registers.regs[0] = static_cast<unsigned long long>(result);
}
#endif

#if defined(__x86_64__) || defined(__aarch64__)
// Answers the call a traced process stopped in, by the rule whose index the
// filter gave.
void answer(pid_t child, std::vector<Rule>& rules)
{
    unsigned long index = 0;
    ::ptrace(PTRACE_GETEVENTMSG, child, nullptr, &index);
    Rule& rule = rules.at(index);
    user_regs_struct registers{};
    iovec in_registers{&registers, sizeof registers};
    ::ptrace(PTRACE_GETREGSET, child, static_cast<long>(NT_PRSTATUS), &in_registers);
    const long reply = rule.answers[std::min(rule.answered, rule.answers.size() - 1)];
    ++rule.answered;
    if (reply == pass || (reply == shortened && count_of(registers) <= 1)) {
        return;
    }
    if (reply == shortened) {
        count_of(registers) = 1;
    } else {
        skip_call(child, registers, -reply);
    }
    ::ptrace(PTRACE_SETREGSET, child, static_cast<long>(NT_PRSTATUS), &in_registers);
}
#endif

// Runs the program traced, answering each call the filter hands over by its
// rule: a count lowered to 1, or the rule's answer in turn. The program's
// status is this one's.
int run_traced(std::vector<sock_filter>& filter, std::vector<Rule>& rules, char** command)
{
#if defined(__x86_64__) || defined(__aarch64__)
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("faulty_calls: fork");
        return 1;
    }
    if (child == 0) {
        // LeakSanitizer stops the program at its end to trace it, which a
        // traced program cannot be: a sanitized build is checked for leaks
        // by every other run.
        const char* options = std::getenv("ASAN_OPTIONS");
        const std::string no_leak_check
            = (options != nullptr ? std::string(options) + ":" : "") + "detect_leaks=0";
        ::setenv("ASAN_OPTIONS", no_leak_check.c_str(), 1);
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            std::fprintf(stderr, "faulty_calls: cannot be traced: %s\n", std::strerror(errno));
            std::_Exit(cannot_filter);
        }
        ::raise(SIGSTOP);
        install(filter);
        run(command);
    }
    // The program's reader sees its end only once both have closed it.
    ::close(STDIN_FILENO);
    ::close(STDOUT_FILENO);
    bool started = false;
    for (;;) {
        int status = 0;
        if (::waitpid(child, &status, 0) < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::perror("faulty_calls: waitpid");
            return 1;
        }
        if (WIFEXITED(status)) {
            return WEXITSTATUS(status);
        }
        if (WIFSIGNALED(status)) {
            std::signal(WTERMSIG(status), SIG_DFL);
            ::raise(WTERMSIG(status));
            return 128 + WTERMSIG(status);
        }
        int deliver = 0;
        if (!started) {
            started = true;
            const long options = PTRACE_O_TRACESECCOMP | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL;
            ::ptrace(PTRACE_SETOPTIONS, child, nullptr, options);
        } else if (status >> 16 == PTRACE_EVENT_SECCOMP) {
            answer(child, rules);
        } else if (status >> 16 == 0) {
            deliver = WSTOPSIG(status);
        }
        ::ptrace(PTRACE_CONT, child, nullptr, static_cast<long>(deliver));
    }
#else
    static_cast<void>(filter);
    static_cast<void>(rules);
    static_cast<void>(command);
    std::fputs("faulty_calls: this machine's registers are not known here\n", stderr);
    return cannot_filter;
#endif
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<Rule> rules;
    int next = 1;
    for (; next < argc && std::strcmp(argv[next], "--") != 0; ++next) {
        rules.push_back(rule_of(argv[next]));
    }
    if (next + 1 >= argc) {
        usage("no program");
    }
    char** command = argv + next + 1;
    std::vector<sock_filter> filter = filter_of(rules);
    for (const Rule& rule : rules) {
        if (!rule.plain()) {
            return run_traced(filter, rules, command);
        }
    }
    install(filter);
    run(command);
}
