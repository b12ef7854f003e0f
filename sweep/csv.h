// The sweep as CSV: a header row, then one row per pass.
#pragma once

#include <string>
#include <vector>

#include "sweep/sweep.h"

namespace adiabat {

// The shortest text that reads back as the same double.
std::string roundTrip(double value);

// A CSV field, quoted when it holds a comma, a quote or a line break.
std::string csvField(const std::string& text);

// The header row, with its line end; with the cycle's columns when asked.
std::string sweepCsvHeader(bool cycle);

// Appends one row with its line end. Pressures are in bar as the interactive
// report shows them. In the constant-volume mode V3 is V2 and the expansion
// ratio is left empty; a row too rich for the fuel has only phi,
// dissociation, valid (false) and notes. The cycle's columns (row.cycle) are
// empty where the row is not valid.
void appendCsvRow(std::string& out, const SweepRow& row, bool constant_pressure);

// The whole table: the header and every row.
std::string sweepCsv(const std::vector<SweepRow>& rows, bool constant_pressure);

}  // namespace adiabat
