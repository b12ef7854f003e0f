// adiabat-sweep's parts: options, ratio lists, the solver's notes, CSV and XML text.
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/number_text.h"
#include "sweep/csv.h"
#include "sweep/options.h"
#include "sweep/svg.h"
#include "sweep/sweep.h"
#include "tests/number_cases.h"

namespace adiabat {
namespace {

TEST(PhiList, RangesAndLists) {
  struct Case {
    const char* text;
    std::vector<double> phis;
  } cases[] = {
      // Every point is the double the decimal names, the last one included.
      {"0.6:1.4:0.1", {0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4}},
      {"0.7:1:0.1", {0.7, 0.8, 0.9, 1.0}},
      {"0.1:0.3:0.1", {0.1, 0.2, 0.3}},
      {"1:1.25:0.1", {1.0, 1.1, 1.2}},
      {"2:2:0.5", {2.0}},
      {"1.3", {1.3}},
      {"0.9,1.2,0.5,1.2", {0.9, 1.2, 0.5, 1.2}},
      {"1e-1,5E0", {0.1, 5.0}},
  };
  for (const Case& c : cases) {
    std::vector<double> phis;
    EXPECT_EQ(parsePhiList(c.text, phis), "") << c.text;
    EXPECT_EQ(phis, c.phis) << c.text;
  }
}

TEST(PhiList, Refused) {
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"0:1:0.1", "ratios must be > 0"},
      {"1:0.5:0.1", "TO must not be below FROM"},
      {"1:2:0", "the step must be > 0"},
      {"1:2:-0.1", "the step must be > 0"},
      {"1:2", "a range is FROM:TO:STEP"},
      {"1:2:0.1:3", "a range is FROM:TO:STEP"},
      {"1:x:0.1", "a range is FROM:TO:STEP, three numbers"},
      {"1:2:1e-9", "more than 100000 ratios"},
      {"0.8,0,1.2", "ratios must be > 0"},
      {"-1", "ratios must be > 0"},
      {"1,,2", "'' is not a number"},
      {"1.2.3", "'1.2.3' is not a number"},
      {"nan", "'nan' is not a number"},
      {"inf", "'inf' is not a number"},
      {"", "'' is not a number"},
  };
  for (const Case& c : cases) {
    std::vector<double> phis;
    EXPECT_EQ(parsePhiList(c.text, phis), c.why) << c.text;
  }
}

std::string parse(std::vector<const char*> args, SweepOptions& options) {
  args.insert(args.begin(), "adiabat-sweep");
  return parseSweepOptions(static_cast<int>(args.size()), args.data(), options);
}

TEST(Options, PresetsAreTheDialogues) {
  SweepOptions options;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1"}, options), "");
  EXPECT_EQ(options.conditions.P1, 101325.0);
  EXPECT_EQ(options.conditions.T1, 373.0);
  EXPECT_EQ(options.conditions.compression_ratio, 5.0);
  EXPECT_EQ(options.conditions.compression_index, 1.2999999523162842);
  EXPECT_FALSE(options.conditions.constant_pressure);
  EXPECT_EQ(options.dissociation, DissociationChoice::both);
  EXPECT_EQ(options.csv, "");
  EXPECT_EQ(options.svg, "");
}

TEST(Options, ValuesAsTyped) {
  SweepOptions options;
  ASSERT_EQ(parse({"--fuel-file", "fuel.dat", "--pressure", "1.01325", "--temperature=300", "--compression-ratio",
                   "8", "--index", "1.3", "--mode=pressure", "--dissociation", "yes", "--phi", "0.8,1.2", "--csv",
                   "out.csv", "--svg", "out.svg"},
                  options),
            "");
  ASSERT_EQ(options.fuels.size(), 1u);
  EXPECT_TRUE(options.fuels[0].file);
  EXPECT_EQ(options.fuels[0].name, "fuel.dat");
  EXPECT_EQ(options.conditions.P1, 1.01325 * 100000.0);  // a typed pressure is scaled as the dialogue scales it
  EXPECT_EQ(options.conditions.T1, 300.0);
  EXPECT_EQ(options.conditions.compression_ratio, 8.0);
  EXPECT_EQ(options.conditions.compression_index, 1.3);
  EXPECT_TRUE(options.conditions.constant_pressure);
  EXPECT_EQ(options.dissociation, DissociationChoice::yes);
  EXPECT_EQ(options.phis, (std::vector<double>{0.8, 1.2}));
  EXPECT_EQ(options.csv, "out.csv");
  EXPECT_EQ(options.svg, "out.svg");
}

TEST(Options, Refused) {
  struct Case {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"--fuel", "PETROL", "--phi", "1", "--colour", "red"}, "unknown option '--colour'"},
      {{"--fuel", "PETROL", "--phi", "1", "-v"}, "unexpected argument '-v'"},
      {{"--fuel", "PETROL", "--phi"}, "--phi needs a value"},
      {{"--fuel", "PETROL", "--phi", "1:0.5:0.1"}, "--phi '1:0.5:0.1': TO must not be below FROM"},
      {{"--fuel", "PETROL", "--phi", "1", "--pressure", "1bar"}, "--pressure '1bar': not a number"},
      {{"--fuel", "PETROL", "--phi", "1", "--temperature", "0"}, "--temperature '0': must be > 0"},
      {{"--fuel", "PETROL", "--phi", "1", "--index=-1.3"}, "--index '-1.3': must be > 0"},
      {{"--fuel", "PETROL", "--phi", "1", "--mode", "V"}, "--mode 'V': expected volume or pressure"},
      {{"--fuel", "PETROL", "--phi", "1", "--dissociation", "y"}, "--dissociation 'y': expected no, yes or both"},
      {{"--phi", "1"}, "give --fuel or --fuel-file"},
      {{"--fuel", "PETROL,", "--phi", "1"}, "--fuel 'PETROL,': empty fuel name"},
      {{"--fuel", "PETROL", "--phi", "1", "--pressure", "100000"}, "--pressure '100000': above 1000: pressures are in bar"},
      {{"--fuel", "PETROL", "--phi", "1", "--temperature", "27"},
       "--temperature '27': outside 100 to 2000: temperatures are in K"},
      {{"--fuel", "PETROL", "--phi", "1", "--temperature", "3000"},
       "--temperature '3000': outside 100 to 2000: temperatures are in K"},
      {{"--fuel", "PETROL", "--phi", "1", "--cycle=yes"}, "--cycle takes no value"},
      {{"--fuel", "PETROL", "--phi", "1", "--expansion-index", "0"}, "--expansion-index '0': must be > 0"},
      {{"--fuel", "PETROL", "--phi", "0.8,1", "--pv-phi", "0.9", "--pv", "x.svg"},
       "--pv-phi: 0.9 is not one of the swept ratios"},
      {{"--fuel", "PETROL", "--phi", "1", "--pv-phi", "1"}, "--pv-phi needs --pv"},
      {{"--fuel", "PETROL", "--phi", "1", "--pv-log"}, "--pv-log needs --pv"},
      {{"--fuel", "PETROL", "--phi", "0.8:1.2:0.1", "--trace", "0.85"}, "--trace: 0.85 is not one of the swept ratios"},
      {{"--fuel", "PETROL", "--phi", "1", "--trace-file", "t.txt"}, "--trace-file needs --trace"},
      {{"--fuel", "PETROL", "--phi", "1", "--csv", "-", "--svg", "-"}, "only one output can go to standard output"},
      {{"--fuel", "PETROL", "--phi", "1", "--trace", "1", "--csv", "-"}, "only one output can go to standard output"},
      {{"--fuel", "PETROL"}, "--phi is required"},
  };
  for (const Case& c : cases) {
    SweepOptions options;
    EXPECT_EQ(parse(c.args, options), c.message) << c.message;
  }
}

TEST(Options, HelpWinsOverWhateverFollows) {
  for (const char* help : {"--help", "-h"}) {
    SweepOptions options;
    EXPECT_EQ(parse({help, "--colour"}, options), "");
    EXPECT_TRUE(options.help);
  }
  SweepOptions options;
  EXPECT_EQ(parse({"--version", "--colour"}, options), "");
  EXPECT_TRUE(options.version);
}

TEST(Options, SeveralFuelsAndTheCycle) {
  SweepOptions options;
  ASSERT_EQ(parse({"--fuel", "PETROL,METHANE", "--fuel-file", "a.dat", "--fuel-file", "b,c.dat", "--phi",
                   "0.5:1.5:0.1", "--expansion-index", "1.25", "--pv", "-", "--trace", "1", "--trace-file", "t"},
                  options),
            "");
  ASSERT_EQ(options.fuels.size(), 4u);
  EXPECT_EQ(options.fuels[1].name, "METHANE");
  EXPECT_FALSE(options.fuels[1].file);
  EXPECT_EQ(options.fuels[3].name, "b,c.dat");
  EXPECT_TRUE(options.fuels[3].file);
  EXPECT_TRUE(options.cycle.on);
  EXPECT_EQ(options.cycle.expansion.polytropic_index, 1.25);
  EXPECT_FALSE(options.cycle.expansion.frozen);
  EXPECT_TRUE(options.tableWritten());
  // Eleven ratios: the lowest, the one nearest 1 and the highest.
  EXPECT_EQ(pvRatios(options), (std::vector<double>{0.5, 1.0, 1.5}));
  SweepOptions few;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1.2,0.8,1.0", "--frozen", "--trace", "1"}, few), "");
  EXPECT_TRUE(few.cycle.on && few.cycle.expansion.frozen);
  EXPECT_EQ(pvRatios(few), (std::vector<double>{0.8, 1.0, 1.2}));
  EXPECT_FALSE(few.tableWritten());  // the trace has standard output
}

TEST(LibraryFuel, MatchedAsTheDialogueMatchesIt) {
  SweepFuel fuel;
  for (const char* name : {"PETROL", "PETROL  ", "PETROL  and more"}) {
    ASSERT_TRUE(takeSweepLibraryFuel(name, fuel)) << name;
    EXPECT_EQ(fuel.label, "PETROL");
    EXPECT_EQ(fuel.properties.stoich_o2, 12.25);
  }
  for (const char* name : {"petrol", " PETROL", "PETROLEUM", "ETHANOL"})
    EXPECT_FALSE(takeSweepLibraryFuel(name, fuel)) << name;
}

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
  EXPECT_EQ(report.notes(),
            "no root of the dissociation equation between 0 and the carbon atoms (last -1.5 at 2500 K): CO2 taken "
            "as 0.99 times the carbon atoms");
}

TEST(NotingReport, GathersEverything) {
  NotingReport report;
  EXPECT_EQ(report.notes(), "");
  report.outOfRange(900.0);
  report.outOfRange(4100.0);
  report.outOfRange(1000.0);
  EXPECT_TRUE(report.sound());  // the tables' end values are a known limit, not a fault
  report.rejectedRoot(quartic(1.0, -16.0, 3.0));
  report.rejectedRoot(quartic(1.0, -1.0, 3.0));
  report.notConverged();
  report.notPhysical();
  EXPECT_FALSE(report.sound());
  EXPECT_EQ(report.notes(),
            "temperature outside the equilibrium tables (1100 to 4000 K) at 900 K to 4100 K: their end values "
            "taken (3 times); no root of the dissociation equation between 0 and the carbon atoms (2 times) (last "
            "-1.5 at 2500 K): CO2 taken as 0.99 times the carbon atoms; combustion temperature did not converge; "
            "end state not physical: T3 or the products' heat capacity not above 0");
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
  table.P1_bar = 1.0;
  table.T1 = 300.0;
  table.compression_ratio = 8.0;
  table.compression_index = 1.3;
  table.constant_pressure = constant_pressure;
  table.cycle = cycle;
  return table;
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
  SweepFuel fuel;
  ASSERT_TRUE(takeSweepLibraryFuel("PETROL", fuel));
  for (bool constant_pressure : {false, true}) {
    for (double phi : {1.3, 1.4}) {
      SweepRow without = sweepPass(fuel, answers(constant_pressure), phi, false);
      SweepRow with = sweepPass(fuel, answers(constant_pressure), phi, true);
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
  SweepFuel fuel;
  ASSERT_TRUE(takeSweepLibraryFuel("METHANE", fuel));
  SweepRow row = sweepPass(fuel, answers(false), 4.0, true);
  EXPECT_FALSE(row.valid);
  EXPECT_NE(row.notes.find("no root of the dissociation equation"), std::string::npos) << row.notes;
  EXPECT_NE(row.notes.find("end state not physical"), std::string::npos) << row.notes;
}

TEST(SweepPass, TooRichRowHasANoteOnly) {
  SweepFuel fuel;
  ASSERT_TRUE(takeSweepLibraryFuel("METHANE", fuel));
  std::vector<SweepRow> rows = {sweepPass(fuel, answers(false), 4.5, true)};
  EXPECT_TRUE(rows[0].too_rich);
  EXPECT_FALSE(rows[0].valid);
  EXPECT_EQ(sweepCsv(rows, methaneTable(false)).substr(sweepCsv({}, methaneTable(false)).size()),
            "METHANE,1,300,8,1.3,volume,4.5,yes,,,,,,,,,,,,,,,,,false,too rich for this fuel: the air cannot burn all "
            "its carbon even to CO\n");
}

TEST(Csv, RowsHaveTheHeadersColumns) {
  SweepFuel fuel;
  ASSERT_TRUE(takeSweepLibraryFuel("METHANE", fuel));
  for (bool constant_pressure : {false, true}) {
    std::vector<SweepRow> rows = {sweepPass(fuel, answers(constant_pressure), 0.1, true),
                                  sweepPass(fuel, answers(constant_pressure), 1.0, false),
                                  sweepPass(fuel, answers(constant_pressure), 4.5, false)};
    std::string csv = sweepCsv(rows, methaneTable(constant_pressure));
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = csv.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(csv.substr(start, end - start));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              "fuel,P1_bar,T1_K,compression_ratio,index,mode,"
              "phi,dissociation,T2_K,P2_bar,T3_K,P3_bar,V2_m3,V3_m3,expansion_ratio,n_charge_kmol,n_products_kmol,"
              "x_CO2,x_CO,x_H2O,x_H2,x_O2,x_N2,newton_steps,valid,notes");
    for (const std::string& line : lines) {
      // The notes have no quote or comma, so fields are the commas plus one.
      EXPECT_EQ(std::count(line.begin(), line.end(), ','), 25) << line;
      // The run's own columns in every row.
      EXPECT_EQ(line.rfind(constant_pressure ? "METHANE,1,300,8,1.3,pressure," : "METHANE,1,300,8,1.3,volume,", 0),
                line == lines[0] ? std::string::npos : 0u)
          << line;
    }
    EXPECT_NE(lines[1].find(",true,temperature outside the equilibrium tables"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(",true,"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find(",false,too rich"), std::string::npos) << lines[3];
    // The expansion ratio column is filled in the constant-pressure mode only.
    std::size_t expansion = 0;
    for (int i = 0; i < 14; ++i) expansion = lines[2].find(',', expansion) + 1;
    EXPECT_EQ(lines[2][expansion] == ',', !constant_pressure) << lines[2];
  }
}

TEST(Csv, CycleColumnsAreFilledOnValidRowsOnly) {
  SweepFuel fuel;
  ASSERT_TRUE(takeSweepLibraryFuel("METHANE", fuel));
  SweepCycle cycle;
  cycle.on = true;
  const std::vector<SweepRow> rows = {sweepPass(fuel, answers(false), 1.0, true, cycle),
                                      sweepPass(fuel, answers(false), 2.75, false, cycle),
                                      sweepPass(fuel, answers(false), 4.5, false, cycle)};
  const std::string csv = sweepCsv(rows, methaneTable(false, true));
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = csv.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(csv.substr(start, end - start));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find(",newton_steps,T4_K,P4_bar,W_net_J,efficiency,imep_bar,efficiency_otto,valid,notes"),
            std::string::npos);
  for (const std::string& line : lines) EXPECT_EQ(std::count(line.begin(), line.end(), ','), 31) << line;
  EXPECT_TRUE(rows[0].valid);
  EXPECT_NE(lines[1].find(roundTrip(rows[0].efficiency) + "," + roundTrip(rows[0].imep_bar)), std::string::npos);
  EXPECT_FALSE(rows[1].valid);  // not physical: no cycle
  EXPECT_NE(lines[2].find(",,,,,,false,"), std::string::npos) << lines[2];
  EXPECT_NE(lines[2].find("no cycle"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find(",,,,,,false,too rich"), std::string::npos) << lines[3];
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

TEST(Csv, FieldsQuotedWhenNeeded) {
  struct Case {
    const char* text;
    const char* field;
  } cases[] = {
      {"plain; text", "plain; text"}, {"a,b", "\"a,b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""}, {"two\nlines", "\"two\nlines\""}};
  for (const Case& c : cases) EXPECT_EQ(csvField(c.text), c.field);
}

TEST(Svg, TextIsEscaped) {
  EXPECT_EQ(xmlEscape("a<b & 'c' > \"d\"\x01"), "a&lt;b &amp; &apos;c&apos; &gt; &quot;d&quot;?");
  SvgWriter svg(10.0, 20.0);
  svg.open("g", {{"id", "a&b"}});
  svg.text("text", {{"x", 1.0}}, "x < y");
  std::string document = svg.finish();
  EXPECT_NE(document.find("<g id=\"a&amp;b\">\n    <text x=\"1.00\">x &lt; y</text>\n  </g>\n</svg>\n"),
            std::string::npos)
      << document;
}

// ---- Number text against the C library's printf in the C locale ----------------

std::string hex(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// SVG coordinates ("%.2f") and tick labels ("%.*f").
TEST(NumberText, FixedAsPrintfWritesIt) {
  std::vector<char> expected(800);
  for (double value : adiabat_test::manyDoubles())
    for (int decimals : {0, 1, 2, 3, 5, 8, 12, 20}) {
      std::snprintf(expected.data(), expected.size(), "%.*f", decimals, value);
      std::string text;
      appendFixed(text, value, decimals);
      ASSERT_EQ(text, expected.data()) << decimals << " decimals of " << hex(value);
    }
  std::string wide;
  appendFixed(wide, -1e300, 330);  // beyond the usual room
  std::snprintf(expected.data(), expected.size(), "%.330f", -1e300);
  EXPECT_EQ(wide, expected.data());
  SvgWriter::Attribute attribute("x", -1.7976931348623157e308);
  std::snprintf(expected.data(), expected.size(), "%.2f", -1.7976931348623157e308);
  EXPECT_EQ(std::string(attribute.number, attribute.size), expected.data());
}

// Notes and titles ("%.6g").
TEST(NumberText, ShortNumbersAsPrintfWritesThem) {
  for (double value : adiabat_test::manyDoubles()) {
    if (std::isnan(value)) {
      EXPECT_EQ(shortNumber(value), "NaN");
      continue;
    }
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.6g", value);
    ASSERT_EQ(shortNumber(value), expected) << hex(value);
  }
}

// The CSV's numbers read back as the same double and are no longer than
// printf's exponent form with the fewest digits that read back ("%.*e");
// written in that form, they have no more digits (fewer where printf's
// rounding of a tie does not read back, as for 2^-24).
TEST(NumberText, CsvNumbersAreTheShortestThatReadBack) {
  for (double value : adiabat_test::manyDoubles()) {
    std::string text = roundTrip(value);
    if (std::isnan(value)) {
      EXPECT_EQ(text, "nan");
      continue;
    }
    double back = std::strtod(text.c_str(), nullptr);
    if (value == 0.0) {
      EXPECT_EQ(text, "0");
      continue;
    }
    ASSERT_EQ(std::memcmp(&back, &value, sizeof back), 0) << text;
    if (!std::isfinite(value) || value == 0.0) continue;
    int fewest = 1;
    char printed[64];
    for (;; ++fewest) {
      std::snprintf(printed, sizeof printed, "%.*e", fewest - 1, value);
      if (std::strtod(printed, nullptr) == value) break;
    }
    ASSERT_LE(text.size(), std::strlen(printed)) << text << " against " << printed;
    if (text.find('e') == std::string::npos) continue;
    std::string digits = text.substr(0, text.find('e'));
    digits.erase(std::remove_if(digits.begin(), digits.end(), [](char c) { return c < '0' || c > '9'; }),
                 digits.end());
    ASSERT_LE(static_cast<int>(digits.size()), fewest) << text;
  }
}

// ---- A comma as the C locale's decimal point changes no text ---------------------

struct NumberTexts {
  std::string list_field, fixed, exponent, csv, svg, short_number;
  double parsed = 0.0;
  std::vector<double> phis;
};

NumberTexts numberTexts() {
  NumberTexts texts;
  for (double value : {2500.0, -0.009999999776482582, 1e-120, 44300.0, 1234.5678}) {
    char field[kListNumberWidth];
    formatListNumber(value, field);
    texts.list_field.append(field, kListNumberWidth);
    formatFixed(value, 12, 3, field);
    texts.fixed.append(field, 12);
    formatExponent(value, 11, 4, field);
    texts.exponent.append(field, 11);
    texts.short_number += shortNumber(value) + " ";
  }
  SweepFuel fuel;
  takeSweepLibraryFuel("PETROL", fuel);
  CycleInputs conditions;
  std::vector<SweepRow> rows;
  for (double phi : {0.7, 1.0, 1.3}) rows.push_back(sweepPass(fuel, conditions, phi, true));
  CsvTable table;
  table.fuels = {"PETROL"};
  texts.csv = sweepCsv(rows, table);
  SweepPlotInfo info;
  info.title = "PETROL";
  texts.svg = sweepSvg(rows, info);
  parseNumberText("2.5e-1", 6, -1, texts.parsed);
  parsePhiList("0.6:0.9:0.1", texts.phis);
  return texts;
}

TEST(LocaleIndependence, ACommaLocaleChangesNoText) {
  NumberTexts plain = numberTexts();
  std::string why = adiabat_test::useCommaLocale();
  if (!why.empty()) GTEST_SKIP() << why;
  char comma[8];
  std::snprintf(comma, sizeof comma, "%.1f", 2.5);
  NumberTexts local = numberTexts();
  std::setlocale(LC_NUMERIC, "C");
  ASSERT_STREQ(comma, "2,5");  // the locale was in force
  EXPECT_EQ(local.list_field, plain.list_field);
  EXPECT_EQ(local.fixed, plain.fixed);
  EXPECT_EQ(local.exponent, plain.exponent);
  EXPECT_EQ(local.short_number, plain.short_number);
  EXPECT_EQ(local.csv, plain.csv);
  EXPECT_EQ(local.svg, plain.svg);
  EXPECT_EQ(local.parsed, 0.25);
  EXPECT_EQ(local.phis, plain.phis);
  EXPECT_EQ(plain.list_field.substr(0, kListNumberWidth), "   2500.00000000000     ");
}

}  // namespace
}  // namespace adiabat
