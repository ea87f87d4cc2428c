#pragma once

#include "console.hpp"

#include <cstdint>
#include <optional>

// The console side of the program, on std::cin and std::cout as the Console
// sets them up: every line it writes ends with a newline and is flushed at
// once, so a prompt is visible before the program waits. A standard stream
// that fails is reported on standard error the moment it does, as
// "divide: read error: <reason>" or "divide: write error: <reason>", with
// the system's text for that failure's own reason; a failed stream is used
// no more, so each is reported once at most.

// Writes the line that says what will be calculated.
void show_intro(const Console& console) noexcept;

// Prompts for x, reads it, then prompts for y and reads it, from standard
// input with the library's formatted extraction. Where the input ends before
// a number, that variable stays as it was; a word that is no number makes it
// 0, and a number out of range the nearest limit. False after a read error,
// when standard input itself could not be read (as opposed to its end, or a
// character that is no part of a number): then what was read does not count.
[[nodiscard]] bool read_operands(const Console& console, std::int32_t& x, std::int32_t& y) noexcept;

// Writes "x divided by y is q", with "undefined" where there is no quotient.
void show_result(const Console& console, std::int32_t x, std::int32_t y,
    std::optional<std::int64_t> quotient) noexcept;

// Closes standard output, which reports a write error only the close can
// see (a file system that writes late), unless one was reported already.
// Then the exit status: 0 when the operands were read and every line was
// written, 1 otherwise.
int end_dialogue(Console& console, bool operands_read) noexcept;
