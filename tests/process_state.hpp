#pragma once

// A process's state as /proc shows it (S asleep, T stopped, Z ended), for
// the tests that wait until a process waits; nullopt where /proc does not
// show it.

#include <sys/types.h>

#include <fstream>
#include <optional>
#include <string>

inline std::optional<char> process_state(pid_t process)
{
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The name in parentheses may hold anything, a parenthesis or a space too.
    const auto name_end = line.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= line.size()) {
        return std::nullopt;
    }
    return line[name_end + 2];
}
