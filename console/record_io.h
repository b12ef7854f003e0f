// Record-level reads and writes shared by the console's statements.
#pragma once

#include <cstddef>

#include "console/console.h"

namespace adiabat {

// An input record: a line without its end (a CR before LF dropped), valid
// until the next read of its unit. A line longer than kMaxRecordLength gives
// its first kMaxRecordLength characters and `cut`.
struct Record {
  const char* chars = nullptr;
  std::size_t length = 0;
  bool cut = false;
};

// Reads the next record of `unit`; false at its end. A console read that
// finds no complete line buffered writes the finished statements first. A
// file that cannot be read ends the run with diagnostic 29.
bool readRecord(InputUnit& unit, Record& record);

// The statement being written: its characters go into the console output
// buffer after the finished statements.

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

}  // namespace adiabat
