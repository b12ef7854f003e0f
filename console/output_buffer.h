// The console output buffer: the statement being written goes in after the
// finished statements, and only finished statements are written out, also by
// an interrupt.
#pragma once

#include <cstddef>

namespace adiabat {

// Room for n (at most kMaxOutputRoom) characters of the statement; the caller
// fills some of them and passes their count to outputAdvance.
constexpr std::size_t kMaxOutputRoom = 4096;
char* outputRoom(std::size_t n);
void outputAdvance(std::size_t n);

// Adds characters, of any number, to the statement.
void putOutput(const char* chars, std::size_t length);

// Ends the current output record (a line end).
void endRecord();

// The statement is finished: from now on it is written out whole, also by an
// interrupt.
void endStatement();

// For a signal handler (both async-signal-safe):

// Writes all of [chars, chars + length); false when the descriptor fails.
bool writeAll(int fd, const char* chars, std::size_t length);

// Writes the finished statements and gives true; or, while the main line is
// writing the buffer out, keeps the signal for actOnInterrupt when that write
// is done and gives false.
bool writeFinishedStatementsOnSignal(int signal_number);

}  // namespace adiabat
