// The table's columns, declared once (in table/csv.cpp): the header, every row's cells and the
// documented lists of columns (checked by a test) all come from this table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sweep/sweep.h"

namespace adiabat {

// A fuel's data as read, for the columns after its name.
struct CsvFuelData {
  double carbon_atoms = 0.0;
  double hydrogen_atoms = 0.0;
  double oxygen_atoms = 0.0;
  double lcv = 0.0;  // kJ/kg
  double air_fuel_ratio = 0.0;  // kg of air per kg of fuel at phi = 1
};

// What every row of one table shares: the columns that describe the run, so
// that the tables of two runs can be joined, and which columns it has.
struct CsvTable {
  std::vector<std::string> fuels;  // the fuel column, by SweepRow::fuel
  // fuel_C, fuel_H, fuel_O, fuel_LCV_kJ_kg and AFR_stoich, by SweepRow::fuel; empty when missing
  std::vector<CsvFuelData> fuel_data;
  bool constant_pressure = false;
  bool cycle = false;  // the cycle's columns
  // The charge's burned gas and the pumping loop (a residual, EGR or exhaust
  // pressure given), and the gas exchange's (--residual auto).
  bool charge = false;
  bool exchange = false;
  // The engine cycle's inputs and figures, and every row's cycle (a study
  // with rows of the engine cycle).
  bool engine = false;
};

// Which rows fill a column; on the others its cell is empty. A number that
// a row fills is written even when it is not one ("nan"), except where said
// and on the engine cycle's rows, which leave it empty (their cells of the
// ideal cycle's states, the index and the mode among them).
enum class ColumnRows {
  every,
  fuel_data,  // every row whose fuel's data the table holds (a run's every row)
  // Every row not too rich; on a full row only where it is a number (its
  // state 3 found).
  computed,
  constant_pressure,  // as computed, in the constant-pressure mode only
  cycle,              // rows with a state 4; the column is in a table with the cycle only
  // Rows with these figures, where they are numbers: full rows (the minor
  // species, NO at state 3), full rows with the cycle (the engine speed),
  // those whose engine-out NO was computed.
  full,
  engine,
  nox,
  // Every row; empty where not a number: the temperature of state 1 (with
  // the gas exchange, of the rows whose mixture was had).
  state_one,
  // In a table with the charge's columns: every row where a number (its
  // inputs, the residual fraction), the rows with a result where a number,
  // the rows with a state 4 when the table has the cycle (the pumping loop).
  charge_input,
  charge,
  pumping,
  // In a table with the gas exchange's: every row (the intake temperature),
  // the rows with a result, where a number.
  exchange_input,
  exchange,
  // In a table with the engine cycle's columns: every row (its cycle), and
  // the engine cycle's rows where a number (their inputs, then their
  // figures).
  cycle_kind,
  engine_input,
  engine_figure,
};

// How a cell is written: a number in its shortest round-trip form, a whole
// count, a word of the program's own, a truth as the word true or false, a
// text cell (csvField), or a number that may be its input's word (the
// index: a number, or isentropic).
enum class CellKind { number, count, word, flag, text, number_or_word };

struct CsvColumn {
  const char* name;     // the header's
  const char* unit;     // "K", "bar", ...; "" for a pure number or a text
  const char* meaning;  // in a few words
  ColumnRows rows;
  CellKind kind;
  // The value of a number or count column: of the row, and of its fuel's data
  // for the fuel_data columns. Null for words and texts.
  double (*number)(const SweepRow& row, const CsvFuelData& fuel);
  // The value of a word, flag or text column; null for numbers.
  std::string_view (*text)(const SweepRow& row, const CsvTable& table);
};

// Every column, in the table's order.
const std::vector<CsvColumn>& csvColumns();

// Whether a table has the column: the cycle's only with the cycle, the
// charge's, the pumping loop's and the gas exchange's only where asked.
inline bool hasColumn(const CsvTable& table, const CsvColumn& column) {
  switch (column.rows) {
    case ColumnRows::cycle:
      return table.cycle;
    case ColumnRows::charge_input:
    case ColumnRows::charge:
      return table.charge;
    case ColumnRows::pumping:
      return table.charge && table.cycle;
    case ColumnRows::exchange_input:
    case ColumnRows::exchange:
      return table.exchange;
    case ColumnRows::cycle_kind:
    case ColumnRows::engine_input:
    case ColumnRows::engine_figure:
      return table.engine;
    default:
      return true;
  }
}

}  // namespace adiabat
