// The sweep as CSV: a header row, then one row per pass.
#pragma once

#include <string>
#include <vector>

#include "sweep/sweep.h"

namespace adiabat {

// The shortest text that reads back as the same double; a zero of either
// sign is "0", and a value that is not a number "nan".
std::string roundTrip(double value);

// A text cell of the table (a fuel, the notes): bytes that are not UTF-8
// written as U+FFFD, a single quote put before a first =, +, -, @ or tab (a
// spreadsheet's formula), and quoted when it holds a comma, a quote or a line
// break.
std::string csvField(const std::string& text);

// What every row of one table shares: the columns that describe the run, so
// that the tables of two runs can be joined, and which columns it has.
// A fuel's data as read, for the columns after its name.
struct CsvFuelData {
  double carbon_atoms = 0.0;
  double hydrogen_atoms = 0.0;
  double oxygen_atoms = 0.0;
  double lcv = 0.0;  // kJ/kg
  double air_fuel_ratio = 0.0;  // kg of air per kg of fuel at phi = 1
};

struct CsvTable {
  std::vector<std::string> fuels;  // the fuel column, by SweepRow::fuel
  // fuel_C, fuel_H, fuel_O, fuel_LCV_kJ_kg and AFR_stoich, by SweepRow::fuel; empty when missing
  std::vector<CsvFuelData> fuel_data;
  bool constant_pressure = false;
  bool cycle = false;  // the cycle's columns
};

// The header row, with its line end.
std::string sweepCsvHeader(const CsvTable& table);

// Appends one row with its line end: the run's columns (fuel, fuel_C, fuel_H,
// fuel_O, fuel_LCV_kJ_kg; the row's inputs P1_bar, T1_K, compression_ratio,
// index; mode), then the pass's: phi, AFR_stoich, AFR = AFR_stoich / phi and
// lambda = 1 / phi, dissociation, and the results. Pressures are in bar as
// the interactive report shows them. In the constant-volume mode V3 is V2 and
// the expansion ratio is left empty; a row too rich for the fuel has only the
// run's columns, phi to lambda, dissociation, valid (false) and notes. The cycle's
// columns are empty where the cycle's figures were not had; figures that were
// had but are no engine's are shown on a row that is not valid. x_OH to x_N
// and NO_ppm are a full row's only, and a full row whose state 3 was not
// found leaves it empty. After NO_ppm, in every table: rpm (a full row with
// the cycle's), NO_exhaust_ppm, NOx_g_per_kWh and NO_freeze_deg (where its NO
// was computed), empty on the other rows.
void appendCsvRow(std::string& out, const SweepRow& row, const CsvTable& table);

}  // namespace adiabat
