// The engine cycle's steps by crank angle as CSV (--crank): a row per step of
// each chosen engine row, after the columns that name the row.
#pragma once

#include <string>
#include <vector>

#include "cylinder/cycle.h"
#include "sweep/sweep.h"
#include "table/columns.h"

namespace adiabat {

// The header row, with its line end: the row's columns (fuel, its inputs,
// phi, lambda, dissociation), then the step's.
std::string crankCsvHeader(const CsvTable& table);

// Appends a line per step of `row`'s cycle, each with its line end: the
// step's state and rates, then the model's terms there (the mean
// temperature, Woschni's motored pressure, gas velocity, coefficient and
// area, the knock delay). A value that is not a number (T_u once nothing is
// unburned, T_b before the burn, NO on a row without radicals, Woschni's
// terms without the heat loss) leaves its cell empty.
void appendCrankRows(std::string& out, const SweepRow& row, const std::vector<cylinder::CrankStep>& steps,
                     const CsvTable& table);

}  // namespace adiabat
