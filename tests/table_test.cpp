// The sweep's rows and their table: the solver's notes, the rows' soundness,
// the CSV cells, and the columns as declared, documented in docs/table.md
// and the manual page.
#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cylinder/ode.h"
#include "fuel/fuel.h"
#include "sweep/sweep.h"
#include "table/columns.h"
#include "table/csv.h"
#include "text/numbers.h"
#include "tests/csv_read.h"
#include "tests/file_text.h"

namespace adiabat {
namespace {

RejectedRoot quartic(double c0, double c4, double nC) {
  RejectedRoot rejected{};
  rejected.T = 2500.0;
  rejected.root = -1.5;
  rejected.coef[0] = c0;
  rejected.coef[4] = c4;
  rejected.nC = nC;
  return rejected;
}

TEST(NotingReport, RejectedRootMakesTheRowUnsound) {
  NotingReport report;
  EXPECT_TRUE(report.sound());
  report.rejectedRoot(quartic(1.0, -16.0, 3.0));
  EXPECT_FALSE(report.sound());
  EXPECT_EQ(report.notes(2500.0),
            "no root of the dissociation equation between 0 and the carbon atoms (last -1.5 at 2500 K): CO2 taken "
            "as 0.99 times the carbon atoms");
}

TEST(NotingReport, GathersEverything) {
  NotingReport report;
  EXPECT_EQ(report.notes(2500.0), "");
  report.outOfRange(900.0);
  report.outOfRange(4100.0);
  report.outOfRange(1000.0);
  EXPECT_TRUE(report.sound());  // the tables' end values are a known limit, not a fault
  report.rejectedRoot(quartic(1.0, -16.0, 3.0));
  report.rejectedRoot(quartic(1.0, -1.0, 3.0));
  report.notConverged();
  report.notPhysical();
  EXPECT_FALSE(report.sound());
  EXPECT_EQ(report.notes(4100.0),
            "temperature outside the equilibrium tables (1100 to 4000 K) at 4100 K: their end values "
            "taken; no root of the dissociation equation between 0 and the carbon atoms (2 times) (last "
            "-1.5 at 2500 K): CO2 taken as 0.99 times the carbon atoms; combustion temperature did not converge; "
            "end state not physical: T3 or the products' heat capacity not above 0");
}

// Newton's estimates outside the tables are no result: only an end state
// outside them is noted, at the end state's temperature.
TEST(NotingReport, OutOfRangeNotedOnlyAtTheEndState) {
  NotingReport report;
  report.outOfRange(4088.58);
  for (double T3 : {1100.0, 2500.0, 4000.0}) EXPECT_EQ(report.notes(T3), "") << T3;
  EXPECT_EQ(report.notes(4000.5), "temperature outside the equilibrium tables (1100 to 4000 K) at 4000.5 K: their end values taken");
  EXPECT_EQ(report.notes(1099.0), "temperature outside the equilibrium tables (1100 to 4000 K) at 1099 K: their end values taken");
  // Without a look-up outside the tables (no dissociation) there is nothing to note.
  EXPECT_EQ(NotingReport().notes(4500.0), "");
}

TEST(NotingReport, EachFaultAloneMakesTheRowInvalid) {
  NotingReport converged, physical;
  converged.notConverged();
  physical.notPhysical();
  EXPECT_FALSE(converged.sound());
  EXPECT_FALSE(physical.sound());
}

// The table of a run of METHANE at the answers' conditions.
CsvTable methaneTable(bool constant_pressure, bool cycle = false) {
  CsvTable table;
  table.fuels = {"METHANE"};
  table.fuel_data = {{1.0, 4.0, 0.0, 50144.0, 17.2}};
  table.constant_pressure = constant_pressure;
  table.cycle = cycle;
  return table;
}

// The table as the program writes it: the header, then each row.
std::string tableText(const std::vector<SweepRow>& rows, const CsvTable& table) {
  std::string text = sweepCsvHeader(table);
  for (const SweepRow& row : rows) appendCsvRow(text, row, table);
  return text;
}

CycleInputs answers(bool constant_pressure) {
  CycleInputs conditions;
  conditions.P1 = 100000.0;
  conditions.T1 = 300.0;
  conditions.compression_ratio = 8.0;
  conditions.compression_index = 1.3;
  conditions.constant_pressure = constant_pressure;
  return conditions;
}

// Rich PETROL with dissociation: the CO amount bracketed by the balance keeps
// the solution sound and close to the one without dissociation.
TEST(SweepPass, RichMixturesWithDissociationAreSound) {
  Fuel fuel;
  ASSERT_TRUE(takeLibraryFuel("PETROL", fuel));
  for (bool constant_pressure : {false, true}) {
    for (double phi : {1.3, 1.4}) {
      SweepRow without = sweepPass(fuel, rowSpec(answers(constant_pressure), phi, Products::complete));
      SweepRow with = sweepPass(fuel, rowSpec(answers(constant_pressure), phi, Products::six));
      SCOPED_TRACE(testing::Message() << "constant pressure " << constant_pressure << ", phi " << phi);
      EXPECT_EQ(without.notes, "");
      EXPECT_EQ(with.notes, "");
      EXPECT_TRUE(with.valid);
      // Rich, the water-gas equilibrium may release a little more heat than
      // the complete-combustion products hold.
      EXPECT_NEAR(with.T3, without.T3, 100.0);
      double sum = 0.0;
      for (int k = kCO2; k <= kN2; ++k) {
        EXPECT_GE(with.x_products[k], 0.0) << k;
        sum += with.x_products[k];
      }
      EXPECT_NEAR(sum, 1.0, 1e-12);
    }
  }
}

// Methane at its richest ratio with dissociation still meets roots that
// cannot be taken; there the sweep notes them and marks the row invalid.
TEST(SweepPass, RejectedRootsMakeTheRowInvalid) {
  Fuel fuel;
  ASSERT_TRUE(takeLibraryFuel("METHANE", fuel));
  SweepRow row = sweepPass(fuel, rowSpec(answers(false), 4.0, Products::six));
  EXPECT_FALSE(row.valid);
  EXPECT_NE(row.notes.find("no root of the dissociation equation"), std::string::npos) << row.notes;
  EXPECT_NE(row.notes.find("end state not physical"), std::string::npos) << row.notes;
}

TEST(SweepPass, TooRichRowHasANoteOnly) {
  Fuel fuel;
  ASSERT_TRUE(takeLibraryFuel("METHANE", fuel));
  std::vector<SweepRow> rows = {sweepPass(fuel, rowSpec(answers(false), 4.5, Products::six))};
  EXPECT_TRUE(rows[0].too_rich);
  EXPECT_FALSE(rows[0].valid);
  EXPECT_EQ(tableText(rows, methaneTable(false)).substr(sweepCsvHeader(methaneTable(false)).size()),
            "METHANE,1,4,0,50144,1,300,8,1.3,volume,4.5,17.2,3.822222222222222,0.2222222222222222,yes,,,,,,,,,,,,,,,,,,,,,,,,,,,"
            "false,too rich for this fuel: the air cannot burn all "
            "its carbon even to CO\n");
}

TEST(Csv, RowsHaveTheHeadersColumns) {
  Fuel fuel;
  ASSERT_TRUE(takeLibraryFuel("METHANE", fuel));
  for (bool constant_pressure : {false, true}) {
    std::vector<SweepRow> rows = {sweepPass(fuel, rowSpec(answers(constant_pressure), 0.1, Products::six)),
                                  sweepPass(fuel, rowSpec(answers(constant_pressure), 1.0, Products::complete)),
                                  sweepPass(fuel, rowSpec(answers(constant_pressure), 4.5, Products::complete)),
                                  sweepPass(fuel, rowSpec(answers(constant_pressure), 1.0, Products::full)),
                                  sweepPass(fuel, rowSpec(answers(constant_pressure), 4.5, Products::full))};
    const std::string text = tableText(rows, methaneTable(constant_pressure));
    ASSERT_EQ(text.rfind('\n'), text.size() - 1);  // every line ended
    const adiabat_test::CsvRead csv(text);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "fuel,fuel_C,fuel_H,fuel_O,fuel_LCV_kJ_kg,P1_bar,T1_K,compression_ratio,index,mode,"
              "phi,AFR_stoich,AFR,lambda,dissociation,T2_K,P2_bar,T3_K,P3_bar,V2_m3,V3_m3,expansion_ratio,n_charge_kmol,n_products_kmol,"
              "x_CO2,x_CO,x_H2O,x_H2,x_O2,x_N2,x_OH,x_H,x_O,x_NO,x_N,newton_steps,NO_ppm,rpm,NO_exhaust_ppm,NOx_g_per_kWh,NO_freeze_deg,"
              "valid,notes");
    ASSERT_EQ(csv.rows.size(), 5u);
    for (std::size_t r = 0; r < csv.rows.size(); ++r) {
      EXPECT_EQ(csv.rows[r].size(), csv.header.size()) << r;
      // The run's own columns in every row.
      EXPECT_EQ(csv.cell(r, "fuel"), "METHANE");
      EXPECT_EQ(csv.cell(r, "fuel_C") + " " + csv.cell(r, "fuel_H") + " " + csv.cell(r, "fuel_LCV_kJ_kg"), "1 4 50144");
      EXPECT_EQ(csv.cell(r, "P1_bar") + " " + csv.cell(r, "T1_K") + " " + csv.cell(r, "compression_ratio") + " " +
                    csv.cell(r, "index"),
                "1 300 8 1.3");
      EXPECT_EQ(csv.cell(r, "mode"), constant_pressure ? "pressure" : "volume");
      EXPECT_EQ(csv.cell(r, "phi"), roundTrip(rows[r].phi));
    }
    EXPECT_EQ(csv.cell(0, "valid"), "true");
    EXPECT_EQ(csv.cell(0, "notes").rfind("temperature outside the equilibrium tables", 0), 0u) << csv.cell(0, "notes");
    EXPECT_EQ(csv.cell(1, "valid"), "true");
    EXPECT_EQ(csv.cell(1, "T3_K"), roundTrip(rows[1].T3));
    EXPECT_EQ(csv.cell(2, "valid"), "false");
    EXPECT_EQ(csv.cell(2, "notes").rfind("too rich", 0), 0u);
    EXPECT_EQ(csv.cell(2, "T3_K"), "");
    // The expansion ratio column is filled in the constant-pressure mode only.
    EXPECT_EQ(csv.cell(1, "expansion_ratio").empty(), !constant_pressure);
    EXPECT_EQ(csv.cell(3, "expansion_ratio").empty(), !constant_pressure);
    // The full products' own columns on their rows only; a full row too rich as the others.
    EXPECT_EQ(csv.cell(1, "dissociation") + " " + csv.cell(3, "dissociation") + " " + csv.cell(4, "dissociation"),
              "no full full");
    for (const char* column : {"x_OH", "x_H", "x_O", "x_NO", "x_N", "NO_ppm"}) {
      for (std::size_t r : {0, 1, 2, 4}) EXPECT_EQ(csv.cell(r, column), "") << r << " " << column;
      EXPECT_NE(csv.cell(3, column), "") << column;
    }
    EXPECT_EQ(csv.cell(3, "valid"), "true");
    EXPECT_EQ(csv.cell(3, "x_NO"), roundTrip(rows[3].x_minor[3]));
    EXPECT_EQ(csv.cell(3, "NO_ppm"), roundTrip(rows[3].x_minor[3] * 1e6));
    EXPECT_EQ(csv.cell(3, "T2_K"), csv.cell(1, "T2_K"));
    EXPECT_EQ(csv.cell(3, "V2_m3"), csv.cell(1, "V2_m3"));
    for (const std::string& column : csv.header) {
      if (column == "dissociation") continue;
      EXPECT_EQ(csv.cell(4, column), csv.cell(2, column)) << column;
    }
  }
}

// The cycle's columns hold the figures wherever they were had: on a valid
// row, and on a row whose figures are no engine's, which says why.
TEST(Csv, CycleColumnsAreFilledWhereTheFiguresWereHad) {
  Fuel fuel;
  ASSERT_TRUE(takeLibraryFuel("METHANE", fuel));
  SweepCycle cycle;
  cycle.on = true;
  const std::vector<SweepRow> rows = {sweepPass(fuel, rowSpec(answers(false), 1.0, Products::six, cycle)),
                                      sweepPass(fuel, rowSpec(answers(false), 2.75, Products::complete, cycle)),
                                      sweepPass(fuel, rowSpec(answers(false), 4.5, Products::complete, cycle)),
                                      sweepPass(fuel, rowSpec(answers(false), 0.001, Products::complete, cycle))};
  const adiabat_test::CsvRead csv(tableText(rows, methaneTable(false, true)));
  const char* const cycle_columns[] = {"T4_K",     "P4_bar",          "W_net_J",
                                       "efficiency", "imep_bar",      "efficiency_otto",
                                       "efficiency_air_standard", "efficiency_relative"};
  // The cycle's columns after the step count, before the verdict.
  const auto steps = std::find(csv.header.begin(), csv.header.end(), "newton_steps");
  ASSERT_NE(steps, csv.header.end());
  EXPECT_TRUE(std::equal(std::begin(cycle_columns), std::end(cycle_columns), steps + 1));
  EXPECT_EQ(*(steps + 9), "NO_ppm");
  // Then engine-out NO's, empty on rows without the full products.
  const char* const nox_columns[] = {"rpm", "NO_exhaust_ppm", "NOx_g_per_kWh", "NO_freeze_deg", "valid"};
  EXPECT_TRUE(std::equal(std::begin(nox_columns), std::end(nox_columns), steps + 10));
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (const char* column : nox_columns) {
      if (std::string(column) != "valid") {
        EXPECT_EQ(csv.cell(r, column), "") << r << " " << column;
      }
    }
  ASSERT_EQ(csv.rows.size(), 4u);
  for (const std::vector<std::string>& row : csv.rows) EXPECT_EQ(row.size(), csv.header.size());
  EXPECT_TRUE(rows[0].valid);
  EXPECT_EQ(csv.cell(0, "efficiency"), roundTrip(rows[0].efficiency));
  EXPECT_EQ(csv.cell(0, "imep_bar"), roundTrip(rows[0].imep_bar));
  EXPECT_EQ(csv.cell(0, "T4_K"), roundTrip(rows[0].T4));
  // At constant volume the matching air-standard cycle is Otto's.
  EXPECT_EQ(csv.cell(0, "efficiency_air_standard"), csv.cell(0, "efficiency_otto"));
  // The relative efficiency: the fuel-air cycle's share of the air-standard
  // one's, below 1 (the products' heat capacities exceed air's).
  EXPECT_EQ(csv.cell(0, "efficiency_relative"), roundTrip(rows[0].efficiency / rows[0].efficiency_air_standard));
  EXPECT_GT(relativeEfficiency(rows[0]), 0.5);
  EXPECT_LT(relativeEfficiency(rows[0]), 1.0);
  EXPECT_FALSE(rows[1].valid);  // not physical: no cycle
  for (std::size_t r : {1, 2}) {
    for (const char* column : cycle_columns) EXPECT_EQ(csv.cell(r, column), "") << r << " " << column;
    EXPECT_EQ(csv.cell(r, "valid"), "false");
  }
  EXPECT_NE(csv.cell(1, "notes").find("no cycle"), std::string::npos) << csv.cell(1, "notes");
  EXPECT_EQ(csv.cell(2, "notes").rfind("too rich", 0), 0u);
  // So lean that the compression takes more work than the fuel gives: shown, not valid.
  EXPECT_FALSE(rows[3].valid);
  EXPECT_LT(rows[3].efficiency, 0.0);
  for (const char* column : cycle_columns) EXPECT_NE(csv.cell(3, column), "") << column;
  EXPECT_EQ(csv.cell(3, "valid"), "false");
  EXPECT_EQ(csv.cell(3, "notes"), "not an engine's cycle: the efficiency is not between 0 and 1");
}

// The charge's columns (with --residual, --egr or --exhaust-pressure), the
// pumping loop's (and the cycle) and the gas exchange's (--residual auto)
// come only when asked, so that a table without them is today's; their
// cells follow their rows: the inputs on every row, the computed figures on
// rows with a result, the pumping loop where state 4 was found, the gas
// exchange's T1 (state 1's) in T1_K.
TEST(Csv, TheChargesColumnsComeWhenAsked) {
  Fuel fuel;
  ASSERT_TRUE(takeLibraryFuel("METHANE", fuel));
  SweepCycle cycle;
  cycle.on = true;
  CycleInputs given = answers(false);
  given.residual_fraction = 0.1;
  given.egr_fraction = 0.05;
  SweepCycle exchanged = cycle;
  exchanged.gas_exchange = true;
  const std::vector<SweepRow> rows = {sweepPass(fuel, rowSpec(given, 1.0, Products::six, cycle)),
                                      sweepPass(fuel, rowSpec(given, 4.5, Products::complete, cycle)),
                                      sweepPass(fuel, rowSpec(answers(false), 0.9, Products::full, exchanged))};
  const char* const charge_columns[] = {"residual", "egr", "P_exhaust_bar", "x_burned_charge"};
  const char* const exchange_columns[] = {"T_intake_K", "T_exhaust_K", "exchange_iterations"};
  const char* const pumping_columns[] = {"pmep_bar", "imep_net_bar", "efficiency_net"};
  for (int asked = 0; asked < 4; ++asked) {
    CsvTable table = methaneTable(false, asked != 1);
    table.charge = asked >= 1;
    table.exchange = asked == 3;
    const adiabat_test::CsvRead csv(tableText(rows, table));
    const auto has = [&](const char* column) {
      return std::find(csv.header.begin(), csv.header.end(), column) != csv.header.end();
    };
    for (const char* column : charge_columns) EXPECT_EQ(has(column), table.charge) << asked << " " << column;
    for (const char* column : exchange_columns) EXPECT_EQ(has(column), table.exchange) << asked << " " << column;
    for (const char* column : pumping_columns) EXPECT_EQ(has(column), table.charge && table.cycle) << asked << " " << column;
    for (const std::vector<std::string>& row : csv.rows) EXPECT_EQ(row.size(), csv.header.size());
    EXPECT_EQ(csv.cell(0, "T1_K"), "300");
    if (asked != 3) continue;
    EXPECT_EQ(csv.cell(0, "residual") + " " + csv.cell(0, "egr") + " " + csv.cell(0, "P_exhaust_bar"), "0.1 0.05 1.01325");
    EXPECT_EQ(csv.cell(0, "x_burned_charge"), roundTrip(rows[0].x_burned_charge));
    EXPECT_EQ(csv.cell(0, "pmep_bar"), roundTrip(rows[0].pmep_bar));
    EXPECT_EQ(csv.cell(0, "T_intake_K") + csv.cell(0, "exchange_iterations"), "");
    // A row too rich holds its inputs only.
    EXPECT_EQ(csv.cell(1, "residual") + " " + csv.cell(1, "egr"), "0.1 0.05");
    for (const char* column : {"x_burned_charge", "pmep_bar", "imep_net_bar", "efficiency_net", "T_exhaust_K"})
      EXPECT_EQ(csv.cell(1, column), "") << column;
    // The gas exchange's row: its computed residual and T1, the intake's temperature beside them.
    ASSERT_TRUE(rows[2].valid) << rows[2].notes;
    EXPECT_EQ(csv.cell(2, "residual"), roundTrip(rows[2].residual));
    EXPECT_EQ(csv.cell(2, "T1_K"), roundTrip(rows[2].T1));
    EXPECT_GT(rows[2].T1, 300.0);
    EXPECT_EQ(csv.cell(2, "T_intake_K"), "300");
    EXPECT_EQ(csv.cell(2, "exchange_iterations"), std::to_string(static_cast<int>(rows[2].exchange_cycles)));
  }
}

// A row's cells as values are the doubles and texts its CSV cells are
// written from: every number's round-trip text is its cell (NaN an empty
// cell or "nan"), every word and text its cell, over every kind of row.
TEST(Csv, RowCellsAreTheValuesOfTheCells) {
  Fuel fuel;
  ASSERT_TRUE(takeLibraryFuel("METHANE", fuel));
  SweepCycle cycle;
  cycle.on = true;
  for (bool constant_pressure : {false, true}) {
    std::vector<SweepRow> rows;
    for (bool isentropic : {false, true})
      for (double phi : {0.001, 0.1, 1.0, 2.75, 4.5})
        for (Products products : kEveryProducts) {
          CycleInputs conditions = answers(constant_pressure);
          conditions.isentropic_compression = isentropic;
          rows.push_back(sweepPass(fuel, rowSpec(conditions, phi, products, cycle)));
        }
    // Rows of the engine cycle beside them, where the build integrates it.
    if (cylinder::odeAvailable()) {
      SweepCycle engine = cycle;
      engine.engine_cycle = true;
      for (double phi : {1.0, 4.5})
        for (Products products : kEveryProducts)
          rows.push_back(sweepPass(fuel, rowSpec(answers(false), phi, products, engine)));
    }
    CsvTable table = methaneTable(constant_pressure, true);
    table.charge = table.exchange = table.engine = true;  // every column
    const adiabat_test::CsvRead csv(tableText(rows, table));
    const std::vector<CsvColumn>& columns = csvColumns();
    std::size_t kinds[6] = {};
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::vector<double> numbers(columns.size());
      std::vector<std::string_view> texts(columns.size());
      rowCells(rows[r], table, numbers.data(), texts.data());
      for (std::size_t c = 0; c < columns.size(); ++c) {
        const std::string cell = csv.cell(r, columns[c].name);
        const CellKind kind = columns[c].kind;
        ++kinds[static_cast<int>(kind)];
        if (kind == CellKind::number || kind == CellKind::count || kind == CellKind::number_or_word) {
          const double value = numbers[c];
          if (std::isnan(value))
            EXPECT_TRUE(cell.empty() || cell == "nan") << r << " " << columns[c].name << " " << cell;
          else if (kind == CellKind::number_or_word && isIsentropic(value))
            EXPECT_EQ(cell, kIsentropicWord) << r << " " << columns[c].name;
          else
            EXPECT_EQ(kind == CellKind::count ? std::to_string(static_cast<int>(value)) : roundTrip(value), cell)
                << r << " " << columns[c].name;
        } else {
          EXPECT_EQ(std::string(texts[c]), cell) << r << " " << columns[c].name;
        }
      }
    }
    for (std::size_t count : kinds) EXPECT_GT(count, 0u);
  }
  // A column the table lacks is left as it was.
  const CsvTable without_cycle = methaneTable(false, false);
  const double untouched = -1.25e300;
  std::vector<double> numbers(csvColumns().size(), untouched);
  std::vector<std::string_view> texts(csvColumns().size());
  rowCells(sweepPass(fuel, rowSpec(answers(false), 1.0, Products::six)), without_cycle, numbers.data(), texts.data());
  for (std::size_t c = 0; c < csvColumns().size(); ++c)
    EXPECT_EQ(numbers[c] == untouched, !hasColumn(without_cycle, csvColumns()[c]) || csvColumns()[c].number == nullptr)
        << csvColumns()[c].name;
}

TEST(Csv, NumbersReadBackExactly) {
  for (double value : {0.1, 1.0 / 3.0, 101325.0, 9.999999747378752e-06, 2.389477362931485e-05, -0.0,
                       1e300, 5e-324, 3143.1613823559683}) {
    std::string text = roundTrip(value);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    if (value != 0.0) {
      EXPECT_EQ(std::signbit(std::strtod(text.c_str(), nullptr)), std::signbit(value)) << text;
    }
  }
  EXPECT_EQ(roundTrip(-0.0), "0");  // a table shows no negative zero
  EXPECT_EQ(roundTrip(0.1), "0.1");
  EXPECT_EQ(roundTrip(101325.0), "101325");
  EXPECT_EQ(roundTrip(-std::nan("")), "nan");
  EXPECT_EQ(roundTrip(std::nan("")), "nan");
}

TEST(Csv, TextCellsQuotedWhenNeeded) {
  struct Case {
    const char* text;
    const char* field;
  } cases[] = {
      {"plain; text", "plain; text"}, {"a,b", "\"a,b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""}, {"two\nlines", "\"two\nlines\""},
      // What a spreadsheet would run as a formula starts with a quote.
      {"=1+2", "'=1+2"}, {"+x", "'+x"}, {"-x.trel", "'-x.trel"}, {"@SUM(A1)", "'@SUM(A1)"}, {"\tx", "'\tx"},
      {"=a,b", "\"'=a,b\""}, {"a=b", "a=b"}, {"", ""},
      // Bytes that are not UTF-8 become U+FFFD; valid sequences stay.
      {"caf\xC3\xA9", "caf\xC3\xA9"}, {"\xF0\x9F\x94\xA5", "\xF0\x9F\x94\xA5"}, {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xC3", "\xEF\xBF\xBD"}, {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"}, {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xE2\x82", "\xEF\xBF\xBD"}, {"\xE2\x82x", "\xEF\xBF\xBDx"}};
  for (const Case& c : cases) EXPECT_EQ(csvField(c.text), c.field) << c.text;
}

std::vector<std::string> columnNames() {
  std::vector<std::string> names;
  for (const CsvColumn& column : csvColumns()) names.push_back(column.name);
  return names;
}

// The columns docs/table.md lists: the first cell of each row of its table
// of columns, a name in a code span.
std::vector<std::string> documentedColumns(const std::string& markdown) {
  std::istringstream text(markdown);
  std::vector<std::string> names;
  std::string line;
  bool in_table = false;
  const std::regex row("^\\| `([^`]*)` \\|.*");
  while (std::getline(text, line)) {
    if (line.rfind("| Column |", 0) == 0) {
      in_table = true;
    } else if (in_table && line.rfind("|", 0) != 0) {
      in_table = false;
    } else if (in_table && line.rfind("|---", 0) != 0) {
      std::smatch match;
      names.push_back(std::regex_match(line, match, row) ? match[1].str() : "(a row without a name: " + line + ")");
    }
  }
  return names;
}

// The columns the manual page's OUTPUT section lists in its first paragraph,
// in bold, each once, in the order they first come; options are left out.
std::vector<std::string> manualColumns(const std::string& page) {
  std::istringstream text(page);
  std::vector<std::string> names;
  std::string line;
  bool in_list = false;
  const std::regex bold("^\\.BR? ([^ ]+).*");
  while (std::getline(text, line)) {
    if (line == ".SH OUTPUT") {
      in_list = true;
    } else if (in_list && (line == ".PP" || line.rfind(".SH", 0) == 0)) {
      break;
    } else if (std::smatch match; in_list && std::regex_match(line, match, bold)) {
      const std::string name = match[1].str();
      if (name.rfind("\\-", 0) != 0 && std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
    }
  }
  return names;
}

// What is missing from a documented list of columns, what it has that the
// table does not, and whether the rest is in the table's order.
void expectSameColumns(const std::vector<std::string>& documented, const std::string& where) {
  const std::vector<std::string> columns = columnNames();
  bool same = documented.size() == columns.size();
  for (const std::string& name : columns) {
    const auto count = std::count(documented.begin(), documented.end(), name);
    EXPECT_EQ(count, 1) << name << " is not listed once among the columns of " << where;
    same = same && count == 1;
  }
  for (const std::string& name : documented) {
    const bool known = std::find(columns.begin(), columns.end(), name) != columns.end();
    EXPECT_TRUE(known) << name << " is listed among the columns of " << where << " but the table has no such column";
    same = same && known;
  }
  if (same) {
    EXPECT_EQ(documented, columns) << "the columns of " << where << " are not in the table's order";
  }
}

// Every column is documented in docs/table.md and in the manual page, once
// and in the table's order, and neither lists one the table does not have.
TEST(Columns, EachIsDocumentedOnceInTheTablesOrder) {
  const std::string source = ADIABAT_SOURCE_DIR;
  const std::vector<std::string> docs = documentedColumns(adiabat_test::readWhole(source + "/docs/table.md"));
  const std::vector<std::string> page = manualColumns(adiabat_test::readWhole(source + "/man/adiabat-sweep.1.in"));
  ASSERT_FALSE(docs.empty());
  ASSERT_FALSE(page.empty());
  expectSameColumns(docs, "docs/table.md");
  expectSameColumns(page, "man/adiabat-sweep.1.in (OUTPUT)");
}

}  // namespace
}  // namespace adiabat
