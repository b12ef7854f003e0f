// The sweep as CSV: a header row, then one row per pass, by the columns of
// table/columns.h.
#pragma once

#include <string>
#include <vector>

#include "sweep/sweep.h"
#include "table/columns.h"

namespace adiabat {

// A text cell of the table (a fuel, the notes): bytes that are not UTF-8
// written as U+FFFD, a single quote put before a first =, +, -, @ or tab (a
// spreadsheet's formula), and quoted when it holds a comma, a quote or a line
// break.
std::string csvField(const std::string& text);

// The header row, with its line end.
std::string sweepCsvHeader(const CsvTable& table);

// Appends one row with its line end: a cell per column of csvColumns() that
// the table has, each as its column says. Pressures are in bar as the
// interactive report shows them; a row too rich for the fuel has only the
// run's columns, phi to lambda, dissociation, valid (false) and notes.
void appendCsvRow(std::string& out, const SweepRow& row, const CsvTable& table);

}  // namespace adiabat
