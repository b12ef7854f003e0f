// Record-level reads and writes shared by the console's statements.
#pragma once

#include <cstddef>
#include <string>

#include "console/console.h"

namespace adiabat {

// Reads the next record (line without its end, a CR before LF dropped) into
// `line`; false at the end of the unit.
bool readRecord(InputUnit& unit, std::string& line);

// Adds one output record to the current statement.
void emitRecord(const char* chars, std::size_t length);

// Writes the statement's records out to the console before returning.
void endStatement();

}  // namespace adiabat
