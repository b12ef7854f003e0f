// The sweep as CSV: a header row, then one row per pass, by the columns of
// table/columns.h.
#pragma once

#include <string>
#include <string_view>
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

// The same row's cells as values, by column of csvColumns(), for the
// columns the table has (the others are left as they are): a number or
// count the double its cell is written from, NaN where the cell is empty; a
// word, flag or text its characters as the row and the table hold them (a
// text before csvField's changes), valid until the row or the table changes.
void rowCells(const SweepRow& row, const CsvTable& table, double* numbers, std::string_view* texts);

}  // namespace adiabat
