// Input records: the units the console reads, line by line.
#pragma once

#include <cstddef>
#include <string>

#include "console/console.h"

namespace adiabat {

// An input unit reads its descriptor into a store and hands out the lines it
// holds; memory input is held whole from the start.
struct InputUnit {
  int number;
  std::string name;
  int fd;                      // -1: no descriptor (memory input, or not open)
  char* store;                 // where reads put the bytes
  std::size_t store_size;
  const char* data;            // the bytes held: [data + begin, data + end)
  std::size_t begin = 0, end = 0;
  std::size_t chunk = 0;       // the bytes asked of each read; 0 until the first
  bool ended = false;          // the descriptor has reported its end
  std::string long_record;     // a record longer than the store, up to the bound
};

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

// The console input reads `streams` from now on (its text, else its
// descriptor); what it held is dropped.
void resetConsoleInput(const ConsoleStreams& streams);

}  // namespace adiabat
