#pragma once

#include "console.hpp"

#include <cstdint>
#include <optional>

// The conversation, through the console's streams: every line it writes
// ends with a newline and is flushed at once, so a prompt is visible before
// the program waits. A standard stream that fails is reported on standard
// error the moment it does, as "divide: read error: <reason>" or
// "divide: write error: <reason>", with the system's text for that
// failure's own reason (its number where the system has no text); a failed
// stream is used no more, so each is reported once at most.

// The two operands. Their starting values are what a read that takes
// nothing leaves: with no input at all, 48 is divided by 8.
struct Operands {
    std::int32_t x = 48;
    std::int32_t y = 8;
};

void show_intro(Console& console) noexcept;

// Prompts for x, reads it, then prompts for y and reads it, with the
// library's formatted extraction. Where the input ends before a number, that
// operand keeps its starting value; a word that is no number makes it 0, and
// a number out of range the nearest limit, and a read after either takes
// nothing. After each read, what was read but not taken is given back to a
// file that can seek, so that it is there for the next reader however the
// program ends; a give-back that fails is reported as "divide: unread input
// not given back: <reason>". No operands after a read error, when standard
// input itself could not be read (as opposed to its end, or a character
// that is no part of a number): then what was read does not count. No
// operands either once standard output has failed, before a prompt or on
// it: no answer could be shown, so nothing more is read, and the input
// stays where it stands for the next reader (a terminal is not waited on).
[[nodiscard]] std::optional<Operands> read_operands(Console& console) noexcept;

// Writes "x divided by y is q", with "undefined" where there is no quotient.
void show_result(Console& console, std::int32_t x, std::int32_t y,
    std::optional<std::int64_t> quotient) noexcept;

// Closes standard output, which reports a write error that only the close
// can see (a file system that writes late), unless one was reported
// already. Then the exit status: 0 when the operands were read, the input
// was given back where it could be and every line was written, 1 otherwise.
int end_dialogue(Console& console) noexcept;
