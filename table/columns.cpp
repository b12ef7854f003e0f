/*
 * Builds the single ordered list of the table's columns, each entry tying a header name, unit and
 * meaning to a rule for which rows fill it and a function that reads its value from a row. Number
 * and count entries read the row and its fuel's data through one function pointer, word and text
 * entries read the row and the table through the other, and the unused pointer is null, so the
 * kind must be looked at before either is called. The functions read their field whatever the row
 * is like: leaving a cell empty is up to the code that applies the rows rule. The order of the
 * entries is the order of the columns.
 */
#include "table/columns.h"

namespace adiabat {

namespace {

using Rows = ColumnRows;
using Kind = CellKind;

// A number column: its name, unit, meaning, rows and value.
constexpr CsvColumn number(const char* name, const char* unit, const char* meaning, Rows rows,
                           double (*value)(const SweepRow&, const CsvFuelData&)) {
  // The values fill CsvColumn by position, so they must follow the order of its fields; the last
  // one, null, is the text function, which a number column does not have. The lambdas handed in as
  // the value must capture nothing, as only such a lambda converts to a plain function pointer.
  return {name, unit, meaning, rows, Kind::number, value, nullptr};
}

// A mole fraction of the products at state 3.
template <int species>
double sixFraction(const SweepRow& row, const CsvFuelData&) {
  // The species is a template argument because a plain function pointer has no room to carry an
  // index: sixFraction<kCO2> and sixFraction<kCO> are two separate functions of the same
  // signature. The index is not checked, so it must lie within x_products.
  return row.x_products[species];
}
// A mole fraction of a minor species, by its place in x_minor: 0 is OH, 1 H, 2 O, 3 NO and 4 N.
// Only the entries of the list below tie these bare numbers to names, so a change in the order of
// x_minor must be made there too, or the values go out under the wrong headers.
template <int minor>
double minorFraction(const SweepRow& row, const CsvFuelData&) {
  return row.x_minor[minor];
}

// An input as this row was run with it, by its kInput index. It comes from the row and not from
// the table, so in a study that varies the pressure each row shows its own value.
template <int input>
double inputValue(const SweepRow& row, const CsvFuelData&) {
  return row.inputs[input];
}

}  // namespace

const std::vector<CsvColumn>& csvColumns() {
  // Built on the first call and kept until the program ends, so a caller may hold on to the
  // reference or to a column in it. The language makes the first call's initialisation happen once
  // even when several threads arrive together, and the list is const afterwards, so they can read
  // it without a lock.
  static const std::vector<CsvColumn> columns = {
      // The run's columns.
      {"fuel", "", "the fuel: its name as given, its data file's path, or a blend's shares", Rows::every, Kind::text,
       nullptr,
       [](const SweepRow& row, const CsvTable& table) -> std::string_view {
         // A negative index would turn into a very large one here, so the single comparison below
         // turns away both ends of the range.
         const auto fuel = static_cast<std::size_t>(row.fuel);
         // An index past the names gives an empty cell: with one fuel, 0 gives its name and 1
         // gives nothing. The view points into the table's own string, so the table must outlive
         // its use and its fuels must stay unchanged meanwhile. The notes column likewise points
         // into the row.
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
      number("T1_K", "K", "the initial temperature", Rows::every, inputValue<kInputTemperature>),
      number("compression_ratio", "", "the compression ratio r", Rows::every, inputValue<kInputCompressionRatio>),
      number("index", "", "the polytropic compression index k", Rows::every, inputValue<kInputIndex>),
      {"mode", "", "the combustion: volume or pressure", Rows::every, Kind::word, nullptr,
       [](const SweepRow&, const CsvTable& table) -> std::string_view {
         // The mode belongs to the whole table, so the row is ignored and every row gets the same
         // word. The word is a literal, so its view stays valid for good.
         return table.constant_pressure ? "pressure" : "volume";
       }},
      // The pass's.
      number("phi", "", "the equivalence ratio", Rows::every, [](const SweepRow& row, const CsvFuelData&) {
        // The AFR and lambda columns divide by this same value, so the three agree on every row:
        // with phi 0.8 and an AFR_stoich of 15, AFR is 18.75 and lambda 1.25.
        return row.phi;
      }),
      number("AFR_stoich", "kg/kg", "kg of air per kg of fuel at phi = 1", Rows::fuel_data,
             [](const SweepRow&, const CsvFuelData& fuel) { return fuel.air_fuel_ratio; }),
      number("AFR", "kg/kg", "the air-fuel ratio of the charge, AFR_stoich / phi", Rows::fuel_data,
             [](const SweepRow& row, const CsvFuelData& fuel) { return fuel.air_fuel_ratio / row.phi; }),
      number("lambda", "", "1 / phi", Rows::every, [](const SweepRow& row, const CsvFuelData&) {
        // Worked out from phi when the cell is read, so a lean charge gives more than 1 and a rich
        // one less: phi 1.25 gives 0.8. The division needs a phi other than zero.
        return 1.0 / row.phi;
      }),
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
       [](const SweepRow& row, const CsvFuelData&) { return static_cast<double>(row.newton_steps); }, nullptr},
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
       Kind::word, nullptr,
       [](const SweepRow& row, const CsvTable&) -> std::string_view { return row.valid ? "true" : "false"; }},
      {"notes", "", "why a row is not valid, and what else was met", Rows::every, Kind::text, nullptr,
       [](const SweepRow& row, const CsvTable&) -> std::string_view { return row.notes; }},
  };
  // A new entry's place sets where its column appears, and its rows rule also decides, through
  // hasColumn(), whether a table has it at all. A cycle column is missing altogether from a table
  // without the cycle, while a full column such as x_OH keeps its header in every table and is
  // merely empty on the rows that do not fill it.
  return columns;
}

}  // namespace adiabat
