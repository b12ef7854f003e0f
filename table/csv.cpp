/*
 * Turns sweep rows into CSV lines or into plain arrays of values, both driven by one compile-time
 * table of columns, kColumns. For a row, visitRow gathers what the cells need, visitCells steps
 * through the table in order, and visitCell settles whether a column is skipped, empty, a number
 * or a text. It hands that result to one of two receivers with the same members: CsvCells appends
 * characters, ValueCells stores values by column index. The header walks the same table and asks
 * the same hasColumn, so names and cells line up as long as visitCell skips exactly the columns
 * that hasColumn refuses.
 */
#include "table/csv.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <string_view>
#include <utility>

#include "sweep/utf8.h"
#include "text/numbers.h"

namespace adiabat {

namespace {

// `text` with every byte that is not part of well-formed UTF-8 written as
// U+FFFD.
std::string validUtf8(std::string_view text) {
  std::string out;
  // Enough when the text is already valid. Each replacement takes three bytes, so a text with bad
  // bytes can outgrow this and reallocate.
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size;) {
    const Utf8Sequence sequence = utf8Sequence(bytes + i, bytes + size);
    // A sequence is copied whole when all the bytes it calls for are there and well formed. A
    // sequence cut short by the end of the text or by a wrong byte goes to the other branch.
    if (sequence.length > 0 && sequence.well_formed == sequence.length) {
      out.append(text, i, sequence.length);
      i += sequence.length;
    } else {
      out += "\xEF\xBF\xBD";
      // One U+FFFD stands for the whole well-formed start of a broken sequence: with well_formed 2
      // of length 3, two bytes are skipped and one mark written. With well_formed 0 the step is
      // still 1, without which the loop would not end.
      i += sequence.well_formed > 0 ? sequence.well_formed : 1;
    }
  }
  return out;
}

// Writes the field bare unless it holds a character that would break the line into wrong cells;
// then the whole field is quoted and its own quotes are doubled. So a "b",c becomes "a ""b"",c",
// while plain text and the empty text pass through unchanged.
void appendCsvField(std::string& out, const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// A text cell (a fuel's name or path, the notes): valid UTF-8, and a quote
// before a first character that a spreadsheet would take for a formula.
void appendCsvText(std::string& out, std::string_view text) {
  // The order matters: bad bytes are replaced first, so the test below sees the character that
  // will really stand first, and CSV quoting comes last, so that it encloses the added single
  // quote. The text =A,B ends up as "'=A,B".
  std::string cell = validUtf8(text);
  if (!cell.empty() && std::string_view("=+-@\t").find(cell[0]) != std::string_view::npos) cell.insert(0, 1, '\'');
  appendCsvField(out, cell);
}

// A number column's cell: "nan" when the value is not a number.
void appendNumberCell(std::string& out, CellKind kind, double value) {
  if (kind == CellKind::count) {
    // Casting NaN to int is undefined, so a count must have its NaN turned into an empty cell
    // before it gets here. newton_steps is set to NaN on engine rows, and visitCell empties NaN
    // there.
    appendInteger(out, static_cast<int>(value));
  } else if (kind == CellKind::number_or_word && isIsentropic(value)) {
    // The word appears in the CSV alone; rowCells passes on the double that stands for it.
    out += kIsentropicWord;
  } else {
    appendRoundTrip(out, value);
  }
}

using Rows = ColumnRows;
using Kind = CellKind;

// What a column's function returns when the row has no such figure. visitCell writes it as an
// empty cell or as a number, by the column's rows and the kind of row.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A number column: its name, unit, meaning, rows and value.
constexpr CsvColumn number(const char* name, const char* unit, const char* meaning, Rows rows,
                           double (*value)(const SweepRow&, const CsvFuelData&)) {
  // The null text pointer is what marks a column as numeric: visitCell looks at it first and calls
  // the value function when it is null. A column therefore sets one of the two pointers and leaves
  // the other null.
  return {name, unit, meaning, rows, Kind::number, value, nullptr};
}

// A mole fraction of the products at state 3.
template <int species>
double sixFraction(const SweepRow& row, const CsvFuelData&) {
  return row.x_products[species];
}
// A mole fraction from x_minor. The indices used in the table below, 0 to 4 for OH, H, O, NO and
// N, must keep to the order in which that array is filled.
template <int minor>
double minorFraction(const SweepRow& row, const CsvFuelData&) {
  return row.x_minor[minor];
}

// One of the row's inputs as given. The index is a template argument because the column holds a
// plain function pointer, which a lambda capturing an index could not become.
template <int input>
double inputValue(const SweepRow& row, const CsvFuelData&) {
  return row.inputs[input];
}

// Every column, in the table's order.
constexpr CsvColumn kColumns[] = {
    // The run's columns.
    {"fuel", "", "the fuel: its name as given, its data file's path, or a blend's shares", Rows::every, Kind::text,
     nullptr,
     [](const SweepRow& row, const CsvTable& table) -> std::string_view {
       // A negative index turns into a huge unsigned number, so the single comparison below
       // catches it as well as one past the end. Either way the cell is an empty text.
       const auto fuel = static_cast<std::size_t>(row.fuel);
       return fuel < table.fuels.size() ? std::string_view(table.fuels[fuel]) : std::string_view();
     }},
    number("fuel_C", "atoms", "the fuel's carbon atoms as read", Rows::fuel_data,
           [](const SweepRow&, const CsvFuelData& fuel) { return fuel.carbon_atoms; }),
    number("fuel_H", "atoms", "the fuel's hydrogen atoms as read", Rows::fuel_data,
           [](const SweepRow&, const CsvFuelData& fuel) { return fuel.hydrogen_atoms; }),
    number("fuel_O", "atoms", "the fuel's oxygen atoms as read", Rows::fuel_data,
           [](const SweepRow&, const CsvFuelData& fuel) { return fuel.oxygen_atoms; }),
    number("fuel_LCV_kJ_kg", "kJ/kg", "the fuel's lower calorific value as read", Rows::fuel_data,
           [](const SweepRow&, const CsvFuelData& fuel) { return fuel.lcv; }),
    number("P1_bar", "bar", "the initial pressure (in a study the row's own)", Rows::every,
           inputValue<kInputPressure>),
    number("T1_K", "K", "the initial temperature (with the gas exchange, the mixture's)", Rows::state_one,
           [](const SweepRow& row, const CsvFuelData&) {
             // T_intake being NaN marks a row without the gas exchange, whose state 1 is the input
             // itself. Otherwise the input is the intake's temperature and the mixture's is in T1:
             // with an input of 300 and a T1 of 340, the cell is 340.
             return std::isnan(row.T_intake) ? row.inputs[kInputTemperature] : row.T1;
           }),
    number("compression_ratio", "", "the compression ratio r", Rows::every, inputValue<kInputCompressionRatio>),
    {"index", "", "the polytropic compression index k, or isentropic", Rows::every, Kind::number_or_word,
     [](const SweepRow& row, const CsvFuelData&) { return row.engine_cycle ? kNaN : row.inputs[kInputIndex]; },
     nullptr},
    {"mode", "", "the combustion: volume or pressure", Rows::every, Kind::word, nullptr,
     [](const SweepRow& row, const CsvTable& table) -> std::string_view {
       // The ideal cycle's choice has no meaning on an engine row. The cell is then an empty word,
       // which rowCells reports as an empty text and not as NaN.
       if (row.engine_cycle) return "";
       return table.constant_pressure ? "pressure" : "volume";
     }},
    // The engine cycle's inputs.
    {"cycle", "", "the cycle: ideal or engine", Rows::cycle_kind, Kind::word, nullptr,
     [](const SweepRow& row, const CsvTable&) -> std::string_view { return row.engine_cycle ? "engine" : "ideal"; }},
    number("burn_start_deg", "degrees", "the burn's start theta_s (with mbt the one found)", Rows::engine_input,
           [](const SweepRow& row, const CsvFuelData&) { return row.burn_start; }),
    number("burn_duration_deg", "degrees", "the Wiebe burn's duration", Rows::engine_input,
           inputValue<kInputBurnDuration>),
    number("wiebe_a", "", "the Wiebe efficiency factor a", Rows::engine_input, inputValue<kInputWiebeA>),
    number("wiebe_m", "", "the Wiebe form factor m", Rows::engine_input, inputValue<kInputWiebeM>),
    {"heat_transfer", "", "the heat loss: woschni or none", Rows::engine_input, Kind::word, nullptr,
     [](const SweepRow& row, const CsvTable&) -> std::string_view {
       // This test has to be here: visitCell sends a text column straight to its function, without
       // the engine test that the numeric engine inputs get.
       if (!row.engine_cycle) return "";
       return row.inputs[kInputHeatTransfer] == kWoschniHeatTransfer ? "woschni" : "none";
     }},
    number("wall_temperature_K", "K", "the walls' temperature", Rows::engine_input,
           inputValue<kInputWallTemperature>),
    number("octane", "", "the octane number of the knock delay", Rows::engine_input, inputValue<kInputOctane>),
    // The pass's.
    number("phi", "", "the equivalence ratio", Rows::every, [](const SweepRow& row, const CsvFuelData&) {
      return row.phi;
    }),
    number("AFR_stoich", "kg/kg", "kg of air per kg of fuel at phi = 1", Rows::fuel_data,
           [](const SweepRow&, const CsvFuelData& fuel) { return fuel.air_fuel_ratio; }),
    number("AFR", "kg/kg", "the air-fuel ratio of the charge, AFR_stoich / phi", Rows::fuel_data,
           [](const SweepRow& row, const CsvFuelData& fuel) { return fuel.air_fuel_ratio / row.phi; }),
    number("lambda", "", "1 / phi, or the lambda given (--lambda)", Rows::every,
           [](const SweepRow& row, const CsvFuelData&) { return std::isnan(row.lambda) ? 1.0 / row.phi : row.lambda; }),
    {"dissociation", "", "the products: no, yes or full", Rows::every, Kind::word, nullptr,
     [](const SweepRow& row, const CsvTable&) -> std::string_view { return productsWord(row.products); }},
    number("T2_K", "K", "the temperature at the start of combustion (state 2)", Rows::computed,
           [](const SweepRow& row, const CsvFuelData&) { return row.T2; }),
    number("P2_bar", "bar", "the pressure at the start of combustion, as the dialogue shows it", Rows::computed,
           [](const SweepRow& row, const CsvFuelData&) { return row.P2_bar; }),
    number("T3_K", "K", "the temperature at the end of combustion (state 3)", Rows::computed,
           [](const SweepRow& row, const CsvFuelData&) { return row.T3; }),
    number("P3_bar", "bar", "the pressure at the end of combustion", Rows::computed,
           [](const SweepRow& row, const CsvFuelData&) { return row.P3_bar; }),
    number("V2_m3", "m^3", "the volume at the start of combustion", Rows::computed,
           [](const SweepRow& row, const CsvFuelData&) { return row.V2; }),
    number("V3_m3", "m^3", "the volume at the end of combustion (V2 at constant volume)", Rows::computed,
           [](const SweepRow& row, const CsvFuelData&) { return row.V3; }),
    number("expansion_ratio", "", "V3 / V2 of constant-pressure combustion", Rows::constant_pressure,
           [](const SweepRow& row, const CsvFuelData&) { return row.expansion_ratio; }),
    number("n_charge_kmol", "kmol", "the charge's amount per kmol of fuel", Rows::computed,
           [](const SweepRow& row, const CsvFuelData&) { return row.n_charge; }),
    number("n_products_kmol", "kmol", "the products' amount at state 3", Rows::computed,
           [](const SweepRow& row, const CsvFuelData&) { return row.n_products; }),
    number("x_CO2", "", "the products' mole fraction of CO2", Rows::computed, sixFraction<kCO2>),
    number("x_CO", "", "of CO", Rows::computed, sixFraction<kCO>),
    number("x_H2O", "", "of H2O", Rows::computed, sixFraction<kH2O>),
    number("x_H2", "", "of H2", Rows::computed, sixFraction<kH2>),
    number("x_O2", "", "of O2", Rows::computed, sixFraction<kO2>),
    number("x_N2", "", "of N2", Rows::computed, sixFraction<kN2>),
    number("x_OH", "", "of OH", Rows::full, minorFraction<0>),
    number("x_H", "", "of H", Rows::full, minorFraction<1>),
    number("x_O", "", "of O", Rows::full, minorFraction<2>),
    number("x_NO", "", "of NO", Rows::full, minorFraction<3>),
    number("x_N", "", "of N", Rows::full, minorFraction<4>),
    {"newton_steps", "", "the Newton steps on the temperature", Rows::computed, Kind::count,
     [](const SweepRow& row, const CsvFuelData&) {
       // Columns hand over doubles, so the count is widened here and cast back when it is written.
       // NaN keeps an engine row from showing a step count.
       return row.engine_cycle ? kNaN : static_cast<double>(row.newton_steps);
     },
     nullptr},
    // The charge's burned gas and the gas exchange.
    number("residual", "", "the residual gas's mass fraction of the trapped charge", Rows::charge_input,
           [](const SweepRow& row, const CsvFuelData&) { return row.residual; }),
    number("egr", "", "the recirculated exhaust's mass fraction of the intake flow", Rows::charge_input,
           inputValue<kInputEgr>),
    number("P_exhaust_bar", "bar", "the exhaust pressure", Rows::charge_input, inputValue<kInputExhaustPressure>),
    number("x_burned_charge", "", "the burned gas's mole fraction of the trapped charge", Rows::charge,
           [](const SweepRow& row, const CsvFuelData&) { return row.x_burned_charge; }),
    number("T_intake_K", "K", "the intake temperature of the gas exchange", Rows::exchange_input,
           [](const SweepRow& row, const CsvFuelData&) { return row.T_intake; }),
    number("T_exhaust_K", "K", "the exhaust temperature after the blowdown to the exhaust pressure", Rows::exchange,
           [](const SweepRow& row, const CsvFuelData&) { return row.T_exhaust; }),
    {"exchange_iterations", "", "the whole cycles the gas exchange iterated", Rows::exchange, Kind::count,
     [](const SweepRow& row, const CsvFuelData&) { return row.exchange_cycles; }, nullptr},
    // The rest of the cycle.
    number("T4_K", "K", "the temperature at the end of expansion (state 4, V4 = V1)", Rows::cycle,
           [](const SweepRow& row, const CsvFuelData&) { return row.T4; }),
    number("P4_bar", "bar", "the pressure at the end of expansion", Rows::cycle,
           [](const SweepRow& row, const CsvFuelData&) { return row.P4_bar; }),
    number("W_net_J", "J", "the net work W34 + W23 - W12", Rows::cycle,
           [](const SweepRow& row, const CsvFuelData&) { return row.W_net; }),
    number("efficiency", "", "the fuel conversion efficiency W_net / Q", Rows::cycle,
           [](const SweepRow& row, const CsvFuelData&) { return row.efficiency; }),
    number("imep_bar", "bar", "the indicated mean effective pressure W_net / (V1 - V2)", Rows::cycle,
           [](const SweepRow& row, const CsvFuelData&) { return row.imep_bar; }),
    number("efficiency_otto", "", "the air-standard Otto cycle's at the same r, 1 - r^(1 - 1.4)", Rows::cycle,
           [](const SweepRow& row, const CsvFuelData&) { return row.efficiency_otto; }),
    number("efficiency_air_standard", "", "the matching air-standard cycle's: Otto, or Diesel at constant pressure",
           Rows::cycle, [](const SweepRow& row, const CsvFuelData&) { return row.efficiency_air_standard; }),
    number("efficiency_relative", "", "the relative efficiency: efficiency / efficiency_air_standard", Rows::cycle,
           [](const SweepRow& row, const CsvFuelData&) { return relativeEfficiency(row); }),
    // The engine cycle's figures.
    number("heat_loss_fraction", "", "the net heat lost to the walls over the fresh fuel's energy",
           Rows::engine_figure, [](const SweepRow& row, const CsvFuelData&) { return row.heat_loss_fraction; }),
    number("P_max_bar", "bar", "the peak pressure", Rows::engine_figure,
           [](const SweepRow& row, const CsvFuelData&) { return row.P_max_bar; }),
    number("theta_P_max_deg", "degrees", "its crank angle", Rows::engine_figure,
           [](const SweepRow& row, const CsvFuelData&) { return row.theta_P_max; }),
    number("CA10_deg", "degrees", "the crank angle of 10 % burned", Rows::engine_figure,
           [](const SweepRow& row, const CsvFuelData&) { return row.CA10; }),
    number("CA50_deg", "degrees", "of 50 % burned", Rows::engine_figure,
           [](const SweepRow& row, const CsvFuelData&) { return row.CA50; }),
    number("CA90_deg", "degrees", "of 90 % burned", Rows::engine_figure,
           [](const SweepRow& row, const CsvFuelData&) { return row.CA90; }),
    number("T_burned_max_K", "K", "the burned gas's highest temperature", Rows::engine_figure,
           [](const SweepRow& row, const CsvFuelData&) { return row.T_burned_max; }),
    number("unburned_fraction", "", "the charge left unburned at +180 degrees", Rows::engine_figure,
           [](const SweepRow& row, const CsvFuelData&) { return row.unburned_fraction; }),
    number("knock_deg", "degrees", "the crank angle of knock onset", Rows::engine_figure,
           [](const SweepRow& row, const CsvFuelData&) { return row.knock_deg; }),
    number("knock_integral", "", "the knock integral there, or at +180 degrees", Rows::engine_figure,
           [](const SweepRow& row, const CsvFuelData&) { return row.knock_integral; }),
    // The pumping loop.
    number("pmep_bar", "bar", "the pumping mean effective pressure P_e - P1", Rows::pumping,
           [](const SweepRow& row, const CsvFuelData&) { return row.pmep_bar; }),
    number("imep_net_bar", "bar", "the net indicated mean effective pressure, imep - pmep", Rows::pumping,
           [](const SweepRow& row, const CsvFuelData&) { return row.imep_net_bar; }),
    number("efficiency_net", "", "the net fuel conversion efficiency (W_net - W_pump) / Q", Rows::pumping,
           [](const SweepRow& row, const CsvFuelData&) { return row.efficiency_net; }),
    // NO.
    number("NO_ppm", "ppm", "NO at state 3, in parts per million of the wet gas", Rows::full,
           [](const SweepRow& row, const CsvFuelData&) { return row.NO_ppm; }),
    number("rpm", "rev/min", "the engine speed", Rows::engine,
           [](const SweepRow& row, const CsvFuelData&) { return row.rpm; }),
    number("NO_exhaust_ppm", "ppm", "engine-out NO at bottom dead centre, in ppm of the wet gas there", Rows::nox,
           [](const SweepRow& row, const CsvFuelData&) { return row.NO_exhaust_ppm; }),
    number("NOx_g_per_kWh", "g/kWh", "its mass as NO2 per kWh of W_net", Rows::nox,
           [](const SweepRow& row, const CsvFuelData&) { return row.NOx_g_per_kWh; }),
    number("NO_freeze_deg", "degrees", "the crank angle after which NO stays within 1 % of its final amount",
           Rows::nox, [](const SweepRow& row, const CsvFuelData&) { return row.NO_freeze_deg; }),
    // The verdict.
    {"valid", "", "whether the row's numbers are a sound end state (and cycle): true or false", Rows::every,
     Kind::flag, nullptr,
     [](const SweepRow& row, const CsvTable&) -> std::string_view { return row.valid ? "true" : "false"; }},
    {"notes", "", "why a row is not valid, and what else was met", Rows::every, Kind::text, nullptr,
     [](const SweepRow& row, const CsvTable&) -> std::string_view { return row.notes; }},
};

// What a row's cells are read from besides the row.
struct RowContext {
  // Held by reference, so the context must not outlive the visitRow call that builds it.
  const SweepRow& row;
  const CsvTable& table;
  // False when the row's fuel index has no entry in the table's fuel_data. The fuel below is then
  // a default value that is passed along but must not be shown.
  bool fuel_known;
  CsvFuelData fuel;
  // Set for the products model Products::full, whose missing figures are left empty where the
  // other models' are written as nan.
  bool full;
};

// Goes through the cell of column I in the row, where the table has the
// column: `cells` gets its text, its number, or that it is empty. What the
// column says is settled when this is compiled.
template <std::size_t I, typename Cells>
void visitCell(Cells& cells, const RowContext& at) {
  // A compile-time copy, so that the tests on its rows and text below drop the branches that do
  // not apply to this column.
  constexpr CsvColumn column = kColumns[I];
  // These kinds of column may be absent from the table, so they ask hasColumn at run time; the
  // others get a cell in every row. A kind that hasColumn can refuse must be listed here, or rows
  // would have a cell without a header and all later cells would shift by one.
  if constexpr (column.rows == ColumnRows::cycle || column.rows == ColumnRows::charge_input ||
                column.rows == ColumnRows::charge || column.rows == ColumnRows::pumping ||
                column.rows == ColumnRows::exchange_input || column.rows == ColumnRows::exchange ||
                column.rows == ColumnRows::cycle_kind || column.rows == ColumnRows::engine_input ||
                column.rows == ColumnRows::engine_figure) {
    // Returning before the receiver is called means no separator in the CSV and, in rowCells, an
    // array entry left untouched.
    if (!hasColumn(at.table, column)) return;
  }
  const SweepRow& row = at.row;
  const bool engine = row.engine_cycle;
  // A number the row fills, or where `none_empty` says so an empty cell when it is not one.
  const auto number = [&](bool none_empty) {
    // Read when a branch below calls the lambda, not before, so a row that lacks the figures never
    // has the column's function run for it.
    const double value = column.number(row, at.fuel);
    // With none_empty a NaN gives nothing between two commas; without it the cell reads nan, which
    // tells a failed figure from one that does not apply.
    if (none_empty && std::isnan(value))
      cells.template empty<I>();
    else
      cells.template number<I>(column.kind, value);
  };
  // Must come first: a text column has a null number pointer, whatever its rows. Its text may be
  // empty, but it always reaches the receiver as a text.
  if constexpr (column.text != nullptr) {
    cells.template text<I>(column.kind, column.text(row, at.table));
  } else if constexpr (column.rows == ColumnRows::every) {
    // An engine row's index is NaN by its column's function, so it must come out empty there. On
    // an ideal row a NaN stays visible as nan.
    number(engine);
  } else if constexpr (column.rows == ColumnRows::fuel_data) {
    // Tested through fuel_known because the default fuel's fields would otherwise be printed as if
    // they had been read.
    if (at.fuel_known) number(false); else cells.template empty<I>();
  } else if constexpr (column.rows == ColumnRows::computed) {
    // A row too rich has no end state, so its cell is empty whatever the field holds. Otherwise a
    // T3 that is NaN is written as nan for the products no or yes of the ideal cycle, and left
    // empty for the full products or an engine row.
    if (!row.too_rich) number(at.full || engine); else cells.template empty<I>();
  } else if constexpr (column.rows == ColumnRows::constant_pressure) {
    // At constant volume the cell is kept but empty, so the column count does not depend on the
    // mode.
    if (!row.too_rich && at.table.constant_pressure) number(at.full || engine); else cells.template empty<I>();
  } else if constexpr (column.rows == ColumnRows::cycle) {
    // The figures of a cycle that was had, sound or not: a state 4 was found.
    if (!std::isnan(row.T4)) number(engine); else cells.template empty<I>();
  } else if constexpr (column.rows == ColumnRows::engine_input || column.rows == ColumnRows::engine_figure) {
    // An ideal row leaves these empty without looking at the value, since its inputs may still
    // hold numbers for an engine cycle that was not run.
    if (engine) number(true); else cells.template empty<I>();
  } else if constexpr (column.rows == ColumnRows::pumping) {
    // Needs a state 4 as the cycle's figures do, but a NaN is emptied here on ideal rows too.
    if (!std::isnan(row.T4)) number(true); else cells.template empty<I>();
  } else if constexpr (column.rows == ColumnRows::charge || column.rows == ColumnRows::exchange) {
    // The NaN test alone would not do for a row too rich, where whatever the fields hold must not
    // be shown.
    if (!row.too_rich) number(true); else cells.template empty<I>();
  } else {  // full, engine, nox: where the figure is a number
    // The columns of state_one, charge_input and exchange_input end here too. They do not look at
    // too_rich: being NaN is the one thing that empties them.
    number(true);
  }
}

// The fold over the comma operator runs strictly from left to right, so the cells arrive in the
// table's order, which the CSV relies on.
template <typename Cells, std::size_t... I>
void visitCells(Cells& cells, const RowContext& at, std::index_sequence<I...>) {
  (visitCell<I>(cells, at), ...);
}

// Settles once per row what all its cells share, then visits the columns. The receiver is a
// template argument, so the CSV and the value arrays go through the same decisions and cannot
// disagree on which cells are empty.
template <typename Cells>
void visitRow(Cells& cells, const SweepRow& row, const CsvTable& table) {
  const std::size_t fuel = static_cast<std::size_t>(row.fuel);
  const bool fuel_known = fuel < table.fuel_data.size();
  // The initializers follow the order of RowContext's members. The fuel's data is copied, which
  // gives an unknown fuel a valid object to refer to.
  const RowContext at{row, table, fuel_known, fuel_known ? table.fuel_data[fuel] : CsvFuelData{},
                      row.products == Products::full};
  // The count is taken from kColumns itself, so a column added there is visited with no change
  // here.
  visitCells(cells, at, std::make_index_sequence<std::size(kColumns)>());
}

// The cells as the CSV writes them, each after its separator.
struct CsvCells {
  std::string& out;
  // Goes by the column's index and not by what was written before. That works because column 0,
  // the fuel, is never skipped: each later cell has one before it, and a skipped column leaves no
  // comma behind.
  template <std::size_t I>
  void separator() {
    if constexpr (I > 0) out += ',';
  }
  template <std::size_t I>
  void empty() {
    separator<I>();
  }
  template <std::size_t I>
  void number(CellKind kind, double value) {
    separator<I>();
    appendNumberCell(out, kind, value);
  }
  template <std::size_t I>
  void text(CellKind kind, std::string_view text) {
    separator<I>();
    // Words and flags go out as they are, so a column of those kinds must return text without
    // commas, quotes or line breaks. Names and notes can hold anything and take the long way.
    if (kind == CellKind::text)
      appendCsvText(out, text);
    else
      out += text;
  }
};

// The cells as values, by column.
struct ValueCells {
  // Both arrays are the caller's and are indexed by position in the whole table, not among the
  // columns present, so each needs room for csvColumns().size() entries.
  double* numbers;
  std::string_view* texts;
  template <std::size_t I>
  void empty() {
    // Reached by numeric columns alone, so a text column's entry in numbers is never written, nor
    // a numeric column's in texts.
    numbers[I] = std::numeric_limits<double>::quiet_NaN();
  }
  template <std::size_t I>
  void number(CellKind, double value) {
    // The kind is dropped: a count stays a double, and an isentropic index keeps its numeric
    // value.
    numbers[I] = value;
  }
  template <std::size_t I>
  void text(CellKind, std::string_view text) {
    // Stores the view without copying, so the characters still belong to the row, the table or a
    // literal.
    texts[I] = text;
  }
};

}  // namespace

// Lists the names of the columns present, in the order in which appendCsvRow writes their cells.
// It must be given the same table settings as the rows, since those decide which columns there
// are.
std::string sweepCsvHeader(const CsvTable& table) {
  std::string header;
  for (const CsvColumn& column : csvColumns()) {
    if (!hasColumn(table, column)) continue;
    if (!header.empty()) header += ',';
    // Names are not quoted or escaped, so a name in kColumns must hold no comma, quote or line
    // break.
    header += column.name;
  }
  return header + '\n';
}

// Gives a single text the treatment that the fuel and notes cells get, for use outside a whole
// row.
std::string csvField(const std::string& text) {
  std::string field;
  appendCsvText(field, text);
  return field;
}

// A copy of the table as a vector, made at the first call and kept until the program ends, so the
// reference may be held. Positions are the same as the indices used by rowCells.
const std::vector<CsvColumn>& csvColumns() {
  static const std::vector<CsvColumn> columns(std::begin(kColumns), std::end(kColumns));
  return columns;
}

// Adds to what `out` already holds, so rows can be gathered in one buffer after the header. The
// line end comes after the last cell, even when that cell is empty.
void appendCsvRow(std::string& out, const SweepRow& row, const CsvTable& table) {
  CsvCells cells{out};
  visitRow(cells, row, table);
  out += '\n';
}

// Formats nothing and makes no strings: numbers are stored as doubles and texts as views. A caller
// reusing the arrays for another table must reset them, as entries of absent columns keep their
// old values.
void rowCells(const SweepRow& row, const CsvTable& table, double* numbers, std::string_view* texts) {
  ValueCells cells{numbers, texts};
  visitRow(cells, row, table);
}

}  // namespace adiabat
