#pragma once

#include <cstdint>
#include <optional>

// The console side of the program: every line it writes ends with a newline
// and is flushed at once, so a prompt is visible before the program waits.

// Writes the line that says what will be calculated.
void show_intro();

// Prompts for x, reads it, then prompts for y and reads it, from standard
// input with the library's formatted extraction. A read that takes nothing
// leaves its variable as it was.
void read_operands(std::int32_t& x, std::int32_t& y);

// Writes "x divided by y is q", with "undefined" where there is no quotient.
void show_result(std::int32_t x, std::int32_t y, std::optional<std::int64_t> quotient);

// The exit status: 0 when all output was written; otherwise 1, after a line
// on standard error that gives the system's reason.
int finish_output();
