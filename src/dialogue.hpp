#pragma once

#include <cstdint>
#include <optional>

// The console side of the program: every line it writes ends with a newline
// and is flushed at once, so a prompt is visible before the program waits.
// A standard stream that fails is reported on standard error the moment it
// does, as "divide: read error: <reason>" or "divide: write error: <reason>",
// with the system's text for that failure's own reason; a failed stream is
// used no more, so each is reported once at most.

// Writes the line that says what will be calculated.
void show_intro();

// Prompts for x, reads it, then prompts for y and reads it, from standard
// input with the library's formatted extraction. A read that takes nothing
// leaves its variable as it was. False after a read error, when standard
// input itself could not be read (as opposed to its end, or a character that
// is no part of a number): then what was read does not count.
[[nodiscard]] bool read_operands(std::int32_t& x, std::int32_t& y);

// Writes "x divided by y is q", with "undefined" where there is no quotient.
void show_result(std::int32_t x, std::int32_t y, std::optional<std::int64_t> quotient);

// The exit status: 0 when the operands were read and every line was
// written, 1 otherwise (each failure has been reported as it happened).
int exit_status(bool operands_read);
