// adiabat-sweep's parts: options, ratio lists, the solver's notes, CSV, XML text and the plot.
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/number_text.h"
#include "table/csv.h"
#include "sweep/options.h"
#include "plot/svg.h"
#include "plot/sweep_plot.h"
#include "plot/text.h"
#include "sweep/sweep.h"
#include "tests/csv_read.h"
#include "tests/file_text.h"
#include "tests/number_cases.h"
#include "tests/xml_read.h"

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
      {"1:1.00000000000001:1e-16",
       "the range takes 1 more than once: its step 1e-16 is below the rounding of its values to 15 significant digits"},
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

std::vector<double> valuesOf(const ValueList& list) {
  std::vector<double> values;
  for (std::size_t i = 0; i < list.size(); ++i) values.push_back(list[i]);
  return values;
}

// The setting of the study's first point: the passes' answers when each input has one value.
StudySetting firstSetting(const SweepOptions& options) {
  RowInputs point;
  for (int i = 0; i < kRowInputCount; ++i) point[i] = options.inputs[i][0];
  return options.setting(point);
}

// Every input takes a value, a range or a list as --phi does, each value
// the double its decimal names.
TEST(StudyValues, RangesAndListsOfEveryInput) {
  struct Case {
    const char* option;
    const char* text;
    std::vector<double> values;
  } cases[] = {
      {"--compression-ratio", "6:12:1", {6, 7, 8, 9, 10, 11, 12}},
      {"--compression-ratio", "6,8,10", {6, 8, 10}},
      {"--compression-ratio", "8", {8}},
      {"--temperature", "250:400:25", {250, 275, 300, 325, 350, 375, 400}},
      {"--pressure", "0.5:2.5:0.5", {0.5, 1.0, 1.5, 2.0, 2.5}},
      {"--pressure", "0.7:1:0.1", {0.7, 0.8, 0.9, 1.0}},
      {"--index", "1.25:1.4:0.05", {1.25, 1.3, 1.35, 1.4}},
      {"--index", "1,1.67", {1, 1.67}},  // the limits themselves
      {"--expansion-index", "1.2,1.3,1.2", {1.2, 1.3, 1.2}},  // a list as given, repeats kept
      {"--expansion-index", "1:1.2:0.3", {1}},  // a step beyond TO: FROM alone
  };
  for (const Case& c : cases) {
    SweepOptions options;
    ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1", c.option, c.text}, options), "") << c.option << " " << c.text;
    int input = -1;
    for (int i = 0; i < kStudyInputCount; ++i)
      if (c.option == std::string(studyInputs()[i].option)) input = i;
    ASSERT_GE(input, 0);
    EXPECT_TRUE(options.given[input]);
    EXPECT_EQ(valuesOf(options.inputs[input]), c.values) << c.option << " " << c.text;
    // The other inputs keep their presets.
    for (int i = 0; i < kRowInputCount; ++i)
      if (i != input) {
        EXPECT_FALSE(options.given[i]) << i;
      }
  }
}

// A single value is refused in the words it always had; a list's or a
// range's bad value is named before them.
TEST(StudyValues, Refused) {
  struct Case {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"--compression-ratio", "6,8x"}, "--compression-ratio '6,8x': '8x' is not a number"},
      {{"--compression-ratio", "0.5,8"}, "--compression-ratio '0.5,8': 0.5: must be > 1: the charge is compressed"},
      {{"--compression-ratio", "1:12:1"}, "--compression-ratio '1:12:1': 1: must be > 1: the charge is compressed"},
      {{"--compression-ratio", "6:12"}, "--compression-ratio '6:12': a range is FROM:TO:STEP"},
      {{"--compression-ratio", "12:6:1"}, "--compression-ratio '12:6:1': TO must not be below FROM"},
      {{"--compression-ratio", "6:12:0"}, "--compression-ratio '6:12:0': the step must be > 0"},
      {{"--compression-ratio", "6:1e308:1.7976931348623157e308"},
       "--compression-ratio '6:1e308:1.7976931348623157e308': the step overflows: TO + STEP is beyond the largest "
       "double"},
      {{"--temperature", "250:2400:50"}, "--temperature '250:2400:50': 2400: outside 100 to 2000: temperatures are in K"},
      {{"--temperature", "300,27"}, "--temperature '300,27': 27: outside 100 to 2000: temperatures are in K"},
      {{"--pressure", "1,100000"}, "--pressure '1,100000': 100000: above 1000: pressures are in bar"},
      {{"--pressure", "0:2:0.5"}, "--pressure '0:2:0.5': 0: must be > 0"},
      {{"--index", "1.3:1.7:0.1"},
       "--index '1.3:1.7:0.1': 1.7: outside 1 to 1.67: the isothermal and the monatomic limits"},
      {{"--expansion-index", "1.3,0.9"},
       "--expansion-index '1.3,0.9': 0.9: below 1: an expansion index is at least 1, the isothermal limit"},
      {{"--expansion-index", "1,"}, "--expansion-index '1,': '' is not a number"},
      {{"--rpm", "3000,0.5"}, "--rpm '3000,0.5': 0.5: below 1: engine speeds are in rev/min"},
      {{"--rpm", "0.5:3000:500"}, "--rpm '0.5:3000:500': 0.5: below 1: engine speeds are in rev/min"},
      // One value: as ever.
      {{"--temperature", "27"}, "--temperature '27': outside 100 to 2000: temperatures are in K"},
      {{"--compression-ratio", ""}, "--compression-ratio '': not a number"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> args = {"--fuel", "PETROL", "--phi", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SweepOptions options;
    EXPECT_EQ(parse(args, options), c.message);
  }
}

// A range finds its own values without going through them all, however
// its rounding to 15 digits folds them.
TEST(StudyValues, RangesHoldTheirValuesOnly) {
  const struct {
    const char* text;
    bool repeats;  // a step below half the doubles' spacing gives values again
  } cases[] = {{"0.6:1.4:0.1", false},
               {"250:400:25", false},
               {"1:1.0000000001:1e-14", false},  // a step of one unit of the 15th digit
               {"1e-300:1e-299:1e-301", false},
               {"1.7976931348623155e308:1.7976931348623157e308:5e291", true}};
  for (const auto& [text, repeats] : cases) {
    ValueList list;
    ASSERT_EQ(parseValueList(text, kInputPhi, list), "") << text;
    ASSERT_TRUE(list.isRange());
    for (std::size_t i = 0; i < list.size(); ++i) {
      ASSERT_TRUE(list.contains(list[i])) << text << " value " << i;
      if (i + 1 == list.size()) continue;
      const double between = list[i] / 2 + list[i + 1] / 2;
      if (between != list[i] && between != list[i + 1]) {
        EXPECT_FALSE(list.contains(between)) << text << " " << i;
      }
    }
    EXPECT_FALSE(list.contains(list[0] / 2));
    EXPECT_FALSE(list.contains(list[list.size() - 1] * 1.5));
    EXPECT_EQ(list.repeated().has_value(), repeats) << text;
  }
}

// A study of more than ten million rows (fuels, values and products) is
// refused before any value is taken, unless --max-rows raises the limit;
// it is the only limit of --phi.
TEST(StudyValues, TheGuardCountsEveryRow) {
  struct Case {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"--fuel", "PETROL", "--phi", "0.5:1.5:0.00001", "--compression-ratio", "6:12:0.1"},
       "the study has 12200122 rows, more than 10000000: --max-rows N allows more"},
      {{"--fuel", "PETROL,METHANE", "--phi", "1:2:1e-9", "--dissociation", "no"},
       "the study has 2000000000 rows, more than 10000000: --max-rows N allows more"},
      {{"--fuel", "PETROL", "--phi", "1e-300:1e300:1e-300"},
       "the study has more than 1e308 rows, more than 10000000: --max-rows N allows more"},
      {{"--fuel", "PETROL", "--phi", "1:1e200:1e-100", "--max-rows", "1000000000000000"},
       "the study has 2e+300 rows, more than 1000000000000000: --max-rows N allows more"},
      {{"--fuel", "PETROL", "--phi", "0.8,1,1.2", "--temperature", "300,350", "--max-rows", "11"},
       "the study has 12 rows, more than 11: --max-rows N allows more"},
      {{"--fuel", "PETROL", "--phi", "1", "--max-rows", "0"}, "--max-rows '0': a whole number from 1 to 1000000000000000"},
      {{"--fuel", "PETROL", "--phi", "1", "--max-rows", "1e7"},
       "--max-rows '1e7': a whole number from 1 to 1000000000000000"},
      {{"--fuel", "PETROL", "--phi", "1", "--max-rows", "1000000000000001"},
       "--max-rows '1000000000000001': a whole number from 1 to 1000000000000000"},
  };
  for (const Case& c : cases) {
    SweepOptions options;
    EXPECT_EQ(parse(c.args, options), c.message);
  }
  SweepOptions raised;
  EXPECT_EQ(parse({"--fuel", "PETROL", "--phi", "0.5:1.5:0.00001", "--compression-ratio", "6:12:0.1", "--max-rows",
                   "12200122"},
                  raised),
            "");
  EXPECT_EQ(raised.rows(), 12200122.0);
  SweepOptions exact;
  EXPECT_EQ(parse({"--fuel", "PETROL", "--phi", "0.8,1,1.2", "--temperature", "300,350", "--max-rows", "12"}, exact),
            "");
}

// The plot's axis: --x, else the one input besides phi that varies, else phi.
TEST(StudyValues, PlotAxisAndPvChoice) {
  struct Case {
    std::vector<const char*> args;
    int axis;
    std::vector<std::vector<double>> pv;  // the P-V diagram's values, by StudyInput
  } cases[] = {
      {{"--phi", "0.6:1.4:0.1"}, kInputPhi, {{1.01325}, {373}, {5}, {1.3}, {NAN}, {3000}, {0.6, 1.0, 1.4}}},
      {{"--phi", "0.8,1,1.2", "--compression-ratio", "6:12:1"},
       kInputCompressionRatio,
       {{1.01325}, {373}, {6, 9, 12}, {1.3}, {NAN}, {3000}, {1.0}}},
      {{"--phi", "0.8,1,1.2", "--compression-ratio", "6,8"}, kInputCompressionRatio,
       {{1.01325}, {373}, {6, 8}, {1.3}, {NAN}, {3000}, {0.8, 1.0, 1.2}}},
      {{"--phi", "0.8,1,1.2", "--compression-ratio", "6,8,10"}, kInputCompressionRatio,
       {{1.01325}, {373}, {6, 8, 10}, {1.3}, {NAN}, {3000}, {1.0}}},
      {{"--phi", "1", "--compression-ratio", "6,8", "--temperature", "300,350"}, kInputPhi,
       {{1.01325}, {300, 350}, {6, 8}, {1.3}, {NAN}, {3000}, {1}}},
      {{"--phi", "1", "--compression-ratio", "6:9:1", "--temperature", "300,350", "--x", "T1_K"}, kInputTemperature,
       {{1.01325}, {300, 350}, {7}, {1.3}, {NAN}, {3000}, {1}}},
      {{"--phi", "0.5:1.5:0.1", "--pressure", "1,2", "--pv-select", "P1_bar=2,phi=0.7,phi=0.9"}, kInputPressure,
       {{2}, {373}, {5}, {1.3}, {NAN}, {3000}, {0.7, 0.9}}},
      {{"--phi", "0.5:1.5:0.1", "--pressure", "1,2", "--pv-phi", "0.6"}, kInputPressure,
       {{1, 2}, {373}, {5}, {1.3}, {NAN}, {3000}, {0.6}}},
      {{"--phi", "0.5:1.5:0.1", "--expansion-index", "1.2:1.4:0.05", "--x", "phi"}, kInputPhi,
       {{1.01325}, {373}, {5}, {1.3}, {1.3}, {3000}, {0.5, 1.0, 1.5}}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> args = {"--fuel", "PETROL", "--pv", "p.svg"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SweepOptions options;
    ASSERT_EQ(parse(args, options), "");
    EXPECT_EQ(plotAxis(options), c.axis) << c.args[1];
    const auto choice = pvChoice(options);
    for (int i = 0; i < kStudyInputCount; ++i) {
      ASSERT_EQ(choice[i].size(), c.pv[i].size()) << c.args[1] << " input " << i;
      for (std::size_t k = 0; k < choice[i].size(); ++k)
        EXPECT_TRUE(choice[i][k] == c.pv[i][k] || (std::isnan(choice[i][k]) && std::isnan(c.pv[i][k])))
            << c.args[1] << " input " << i;
    }
  }
}

TEST(StudyValues, SelectionsRefused) {
  struct Case {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"--pv-select", "compression_ratio=8"}, "--pv-select needs --pv"},
      {{"--trace-select", "compression_ratio=8"}, "--trace-select needs --trace"},
      {{"--pv", "p.svg", "--pv-select", "compression_ratio=9"},
       "--pv-select: compression_ratio=9 is not one of the study's values"},
      {{"--pv", "p.svg", "--pv-select", "ratio=8"},
       "--pv-select 'ratio=8': 'ratio' is not an input (phi, P1_bar, T1_K, compression_ratio, index, "
       "expansion_index, rpm)"},
      {{"--pv", "p.svg", "--pv-select", "compression_ratio"},
       "--pv-select 'compression_ratio': NAME=VALUE expected, not 'compression_ratio'"},
      {{"--pv", "p.svg", "--pv-select", "compression_ratio=eight"}, "--pv-select 'compression_ratio=eight': 'eight' is not a number"},
      {{"--trace", "1", "--trace-select", "phi=1"}, "--trace-select: the ratio is --trace's"},
      {{"--trace", "1", "--trace-select", "expansion_index=1.2"},
       "--trace-select: expansion_index=1.2 is not one of the study's values"},
      {{"--x", "T1_K"}, "--x needs --svg or --pv"},
      {{"--x", "T1", "--svg", "s.svg"}, "--x 'T1': not an input (phi, P1_bar, T1_K, compression_ratio, index, expansion_index, rpm)"},
      {{"--x", "expansion_index", "--svg", "s.svg"}, "--x expansion_index needs --expansion-index"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> args = {"--fuel", "PETROL", "--phi", "1", "--compression-ratio", "6,8"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SweepOptions options;
    EXPECT_EQ(parse(args, options), c.message);
  }
}

// The dialogue's presets as typed: its index single(1.3f) is 1.3 here.
TEST(Options, PresetsAreTheDialoguesAsTyped) {
  SweepOptions options;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1"}, options), "");
  const CycleInputs conditions = firstSetting(options).conditions;
  EXPECT_EQ(conditions.P1, 101325.0);
  EXPECT_EQ(conditions.T1, 373.0);
  EXPECT_EQ(conditions.compression_ratio, 5.0);
  EXPECT_EQ(conditions.compression_index, 1.3);
  EXPECT_FALSE(conditions.constant_pressure);
  EXPECT_FALSE(firstSetting(options).expansion.polytropic_index);
  // The rows show the presets in the table's units.
  EXPECT_EQ(options.inputs[kInputPressure][0], 1.01325);
  EXPECT_TRUE(std::isnan(options.inputs[kInputExpansionIndex][0]));
  EXPECT_EQ(options.products, kBothProducts);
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
  const CycleInputs conditions = firstSetting(options).conditions;
  EXPECT_EQ(conditions.P1, 1.01325 * 100000.0);  // a typed pressure is scaled as the dialogue scales it
  EXPECT_EQ(conditions.T1, 300.0);
  EXPECT_EQ(conditions.compression_ratio, 8.0);
  EXPECT_EQ(conditions.compression_index, 1.3);
  EXPECT_TRUE(conditions.constant_pressure);
  EXPECT_EQ(options.products, (ProductsChoice{{false, true, false}}));
  EXPECT_EQ(valuesOf(options.phis()), (std::vector<double>{0.8, 1.2}));
  EXPECT_EQ(options.csv, "out.csv");
  EXPECT_EQ(options.svg, "out.svg");
  // The engine's presets, and its values as typed.
  EXPECT_EQ(valuesOf(options.inputs[kInputRpm]), (std::vector<double>{3000.0}));
  EXPECT_EQ(options.engine.bore_mm, 86.0);
  EXPECT_EQ(options.engine.stroke_mm, 86.0);
  EXPECT_EQ(options.engine.rod_mm, 145.0);
  SweepOptions engine;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1", "--rpm", "6500.5", "--bore=79.5", "--stroke", "100.8", "--rod",
                   "143"},
                  engine),
            "");
  EXPECT_EQ(valuesOf(engine.inputs[kInputRpm]), (std::vector<double>{6500.5}));
  EXPECT_EQ(engine.engine.bore_mm, 79.5);
  EXPECT_EQ(engine.engine.stroke_mm, 100.8);
  EXPECT_EQ(engine.engine.rod_mm, 143.0);
  EXPECT_FALSE(engine.cycle.on);  // the engine alone asks for no cycle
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
      // A step below the values' rounding to 15 digits, at once or from where the values grow past it.
      {{"--fuel", "PETROL", "--phi", "1:1.00000000000001:1e-16"},
       "--phi: the range takes 1 more than once: its step 1e-16 is below the rounding of its values to 15 significant "
       "digits"},
      {{"--fuel", "PETROL", "--phi", "1", "--compression-ratio", "9.99999999999:10.00000000001:9e-14"},
       "--compression-ratio: the range takes 10.0000000000004 more than once: its step 9e-14 is below the rounding of "
       "its values to 15 significant digits"},
      {{"--fuel", "PETROL", "--phi", "1", "--pressure", "1bar"}, "--pressure '1bar': not a number"},
      {{"--fuel", "PETROL", "--phi", "1", "--temperature", "0"}, "--temperature '0': must be > 0"},
      {{"--fuel", "PETROL", "--phi", "1", "--index=-1.3"}, "--index '-1.3': must be > 0"},
      {{"--fuel", "PETROL", "--phi", "1", "--index", "0.8"},
       "--index '0.8': outside 1 to 1.67: the isothermal and the monatomic limits"},
      {{"--fuel", "PETROL", "--phi", "1", "--index", "1.6700001"},
       "--index '1.6700001': outside 1 to 1.67: the isothermal and the monatomic limits"},
      {{"--fuel", "PETROL", "--phi", "1", "--index", "0.9999999"},
       "--index '0.9999999': outside 1 to 1.67: the isothermal and the monatomic limits"},
      {{"--fuel", "PETROL", "--phi", "1", "--mode", "V"}, "--mode 'V': expected volume or pressure"},
      {{"--fuel", "PETROL", "--phi", "1", "--dissociation", "y"},
       "--dissociation 'y': expected no, yes, full, both (no,yes) or all, or a comma list of no, yes and full"},
      {{"--fuel", "PETROL", "--phi", "1", "--dissociation", "no,Full"},
       "--dissociation 'no,Full': 'Full' in the list: expected no, yes, full, both (no,yes) or all, or a comma list "
       "of no, yes and full"},
      {{"--fuel", "PETROL", "--phi", "1", "--dissociation", "yes,"},
       "--dissociation 'yes,': '' in the list: expected no, yes, full, both (no,yes) or all, or a comma list of no, "
       "yes and full"},
      {{"--phi", "1"}, "give --fuel, --fuel-file or --blend"},
      {{"--fuel", "PETROL,", "--phi", "1"}, "--fuel 'PETROL,': empty fuel name"},
      {{"--fuel", "PETROL", "--phi", "1", "--pressure", "100000"}, "--pressure '100000': above 1000: pressures are in bar"},
      {{"--fuel", "PETROL", "--phi", "1", "--temperature", "27"},
       "--temperature '27': outside 100 to 2000: temperatures are in K"},
      {{"--fuel", "PETROL", "--phi", "1", "--temperature", "3000"},
       "--temperature '3000': outside 100 to 2000: temperatures are in K"},
      {{"--fuel", "PETROL", "--phi", "1", "--cycle=yes"}, "--cycle takes no value"},
      {{"--fuel", "PETROL", "--phi", "1", "--expansion-index", "0"}, "--expansion-index '0': must be > 0"},
      {{"--fuel", "PETROL", "--phi", "1", "--expansion-index", "0.5"},
       "--expansion-index '0.5': below 1: an expansion index is at least 1, the isothermal limit"},
      {{"--fuel", "PETROL", "--phi", "1", "--svg", "--csv", "x"}, "--svg needs a value, not the option '--csv'"},
      {{"--fuel", "PETROL", "--phi", "1", "--trace-file", "--trace", "1"},
       "--trace-file needs a value, not the option '--trace'"},
      {{"--fuel", "--phi", "1"}, "--fuel needs a value, not the option '--phi'"},
      {{"--fuel", "PETROL", "--phi", "--5"}, "--phi needs a value, not the option '--5'"},
      {{"--fuel", "PETROL", "--phi", "-5"}, "--phi '-5': ratios must be > 0"},  // a number, not an option
      {{"--fuel", "METHANE, ,PROPANE", "--phi", "1"}, "--fuel 'METHANE, ,PROPANE': empty fuel name"},
      {{"--blend", "PETROL:90,,ETHANOL:10", "--phi", "1"}, "--blend 'PETROL:90,,ETHANOL:10': an empty share"},
      {{"--blend", "", "--phi", "1"}, "--blend '': an empty share"},
      {{"--blend", "PETROL=90,ETHANOL=10", "--phi", "1"},
       "--blend 'PETROL=90,ETHANOL=10': 'PETROL=90' is not NAME:PERCENT"},
      {{"--blend", "PETROL:90:10", "--phi", "1"}, "--blend 'PETROL:90:10': 'PETROL:90:10' is not NAME:PERCENT"},
      {{"--blend", " :100", "--phi", "1"}, "--blend ' :100': ':100' names no fuel"},
      {{"--blend", "PETROL:ninety,ETHANOL:10", "--phi", "1"},
       "--blend 'PETROL:ninety,ETHANOL:10': PETROL's share 'ninety' is not a number"},
      {{"--blend", "PETROL:90%,ETHANOL:10%", "--phi", "1"},
       "--blend 'PETROL:90%,ETHANOL:10%': PETROL's share '90%' is not a number"},
      {{"--blend", "PETROL:inf", "--phi", "1"}, "--blend 'PETROL:inf': PETROL's share 'inf' is not a number"},
      {{"--blend", "PETROL:60,ETHANOL:30", "--phi", "1"},
       "--blend 'PETROL:60,ETHANOL:30': the shares add to 90 %, not 100"},
      {{"--fuel", "PETROL", "--phi", "0.8,1", "--pv-phi", "0.9", "--pv", "x.svg"},
       "--pv-phi: 0.9 is not one of the swept ratios"},
      {{"--fuel", "PETROL", "--phi", "1", "--pv-phi", "1"}, "--pv-phi needs --pv"},
      {{"--fuel", "PETROL", "--phi", "1", "--pv-log"}, "--pv-log needs --pv"},
      {{"--fuel", "PETROL", "--phi", "0.8:1.2:0.1", "--trace", "0.85"}, "--trace: 0.85 is not one of the swept ratios"},
      {{"--fuel", "PETROL", "--phi", "1", "--trace-file", "t.txt"}, "--trace-file needs --trace"},
      {{"--fuel", "PETROL", "--phi", "1", "--csv", "-", "--svg", "-"}, "only one output can go to standard output"},
      {{"--fuel", "PETROL", "--phi", "1", "--trace", "1", "--csv", "-"}, "only one output can go to standard output"},
      // The table goes to standard output unless --csv names a file.
      {{"--fuel", "PETROL", "--phi", "1", "--svg", "-"},
       "only one output can go to standard output, and the table goes there without --csv FILE"},
      {{"--fuel", "PETROL", "--phi", "1", "--pv", "-", "--trace", "1", "--trace-file", "t"},
       "only one output can go to standard output, and the table goes there without --csv FILE"},
      {{"--fuel", "PETROL", "--phi", "1", "--trace", "1", "--svg", "-"}, "only one output can go to standard output"},
      {{"--fuel", "PETROL", "--phi", "1", "--compression-ratio", "1"}, "--compression-ratio '1': must be > 1: the charge is compressed"},
      {{"--fuel", "PETROL", "--phi", "1", "--compression-ratio", "0.5"}, "--compression-ratio '0.5': must be > 1: the charge is compressed"},
      {{"--fuel", "PETROL", "--phi", "1", "--compression-ratio", "-8"}, "--compression-ratio '-8': must be > 1: the charge is compressed"},
      {{"--fuel", "PETROL", "--phi", "1", "--rpm", "0"}, "--rpm '0': must be > 0"},
      {{"--fuel", "PETROL", "--phi", "1", "--rpm", "-3000"}, "--rpm '-3000': must be > 0"},
      {{"--fuel", "PETROL", "--phi", "1", "--rpm", "inf"}, "--rpm 'inf': not a number"},
      {{"--fuel", "PETROL", "--phi", "1", "--rpm", "nan"}, "--rpm 'nan': not a number"},
      {{"--fuel", "PETROL", "--phi", "1", "--rpm", "3000rpm"}, "--rpm '3000rpm': not a number"},
      {{"--fuel", "PETROL", "--phi", "1", "--rpm", "30000.01"}, "--rpm '30000.01': above 30000: engine speeds are in rev/min"},
      // Below 1 rev/min, down to where the NO model's times overflow.
      {{"--fuel", "PETROL", "--phi", "1", "--rpm", "0.999"}, "--rpm '0.999': below 1: engine speeds are in rev/min"},
      {{"--fuel", "PETROL", "--phi", "1", "--rpm", "1e-160"}, "--rpm '1e-160': below 1: engine speeds are in rev/min"},
      {{"--fuel", "PETROL", "--phi", "1", "--rpm", "5e-324"}, "--rpm '5e-324': below 1: engine speeds are in rev/min"},
      {{"--fuel", "PETROL", "--phi", "1", "--bore", "0.086"}, "--bore '0.086': below 1: lengths are in mm"},
      {{"--fuel", "PETROL", "--phi", "1", "--bore", "1001"}, "--bore '1001': above 1000: lengths are in mm"},
      {{"--fuel", "PETROL", "--phi", "1", "--stroke", "0"}, "--stroke '0': must be > 0"},
      {{"--fuel", "PETROL", "--phi", "1", "--stroke", "4000.5"}, "--stroke '4000.5': above 4000: lengths are in mm"},
      {{"--fuel", "PETROL", "--phi", "1", "--rod", "10001"}, "--rod '10001': above 10000: lengths are in mm"},
      {{"--fuel", "PETROL", "--phi", "1", "--rod", "1e400"}, "--rod '1e400': not a number"},
      // The rod longer than half the stroke, in whichever order they come, and with the presets.
      {{"--fuel", "PETROL", "--phi", "1", "--rod", "43"},
       "the connecting rod must be longer than half the stroke: --rod 43 against --stroke 86"},
      {{"--fuel", "PETROL", "--phi", "1", "--rod", "40", "--stroke", "80"},
       "the connecting rod must be longer than half the stroke: --rod 40 against --stroke 80"},
      {{"--fuel", "PETROL", "--phi", "1", "--stroke", "300"},
       "the connecting rod must be longer than half the stroke: --rod 145 against --stroke 300"},
      // A plot keeps at most a million rows.
      {{"--fuel", "PETROL,METHANE,PROPANE,OCTANE,BENZENE,PETROL", "--phi", "0.00001:1:0.00001", "--dissociation",
        "both", "--svg", "p.svg"},
       "--svg: the plot keeps at most 1000000 rows, and the sweep has 1200000"},
      {{"--fuel", "PETROL,METHANE,PROPANE,OCTANE", "--phi", "0.00001:1:0.00001", "--dissociation", "all", "--svg",
        "p.svg"},
       "--svg: the plot keeps at most 1000000 rows, and the sweep has 1200000"},
      {{"--fuel", "PETROL"}, "--phi is required"},
  };
  for (const Case& c : cases) {
    SweepOptions options;
    EXPECT_EQ(parse(c.args, options), c.message) << c.message;
  }
}

// The limits themselves, blanks after the commas of a list, and "-" as a value.
TEST(Options, EdgesAccepted) {
  SweepOptions options;
  ASSERT_EQ(parse({"--fuel", "METHANE, PROPANE,\tOCTANE ", "--phi", "1", "--index", "1.67", "--expansion-index", "1",
                   "--csv", "-"},
                  options),
            "");
  ASSERT_EQ(options.fuels.size(), 3u);
  EXPECT_EQ(options.fuels[0].name, "METHANE");
  EXPECT_EQ(options.fuels[1].name, "PROPANE");
  EXPECT_EQ(options.fuels[2].name, "OCTANE");
  EXPECT_EQ(firstSetting(options).conditions.compression_index, 1.67);
  EXPECT_EQ(firstSetting(options).expansion.polytropic_index, 1.0);
  EXPECT_EQ(options.csv, "-");
  SweepOptions isothermal;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1", "--index", "1"}, isothermal), "");
  EXPECT_EQ(firstSetting(isothermal).conditions.compression_index, 1.0);
  // The engine's limits: the longest lengths, the highest speed, a rod just
  // longer than half the stroke and the shortest lengths.
  SweepOptions largest;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1", "--rpm", "30000", "--bore", "1000", "--stroke", "4000", "--rod",
                   "10000"},
                  largest),
            "");
  EXPECT_EQ(valuesOf(largest.inputs[kInputRpm]), (std::vector<double>{30000.0}));
  EXPECT_EQ(largest.engine.stroke_mm, 4000.0);
  SweepOptions smallest;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1", "--rpm", "1", "--bore", "1", "--stroke", "1.9", "--rod", "1"},
                  smallest),
            "");
  EXPECT_EQ(valuesOf(smallest.inputs[kInputRpm]), (std::vector<double>{1.0}));
  EXPECT_EQ(smallest.engine.rod_mm, 1.0);
  SweepOptions just_longer;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1", "--stroke", "290", "--rod", "145.00001"}, just_longer), "");
}

// The products as a list in any order, both and all among its items, a
// repeated item taken once; the last option counts.
TEST(Options, ProductsAsAList) {
  struct Case {
    const char* value;
    ProductsChoice products;
  } cases[] = {
      {"no", {{true, false, false}}},          {"full", {{false, false, true}}},
      {"both", kBothProducts},                 {"all", {{true, true, true}}},
      {"full,no", {{true, false, true}}},      {"yes,full,yes", {{false, true, true}}},
      {"both,full", {{true, true, true}}},     {"no,yes,full", {{true, true, true}}},
  };
  for (const Case& c : cases) {
    SweepOptions options;
    ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1", "--dissociation", "yes", "--dissociation", c.value}, options),
              "")
        << c.value;
    EXPECT_EQ(options.products, c.products) << c.value;
    EXPECT_EQ(options.products.count(), c.products.on[0] + c.products.on[1] + c.products.on[2]);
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
                   "0.5:1.5:0.1", "--expansion-index", "1.25", "--pv", "-", "--trace", "1", "--trace-file", "t", "--csv",
                   "table.csv"},
                  options),
            "");
  ASSERT_EQ(options.fuels.size(), 4u);
  EXPECT_EQ(options.fuels[1].name, "METHANE");
  EXPECT_FALSE(options.fuels[1].file);
  EXPECT_EQ(options.fuels[3].name, "b,c.dat");
  EXPECT_TRUE(options.fuels[3].file);
  EXPECT_TRUE(options.cycle.on);
  EXPECT_EQ(firstSetting(options).expansion.polytropic_index, 1.25);
  EXPECT_FALSE(options.cycle.expansion.frozen);
  EXPECT_TRUE(options.tableWritten());
  // Eleven ratios: the lowest, the one nearest 1 and the highest.
  EXPECT_EQ(pvChoice(options)[kInputPhi], (std::vector<double>{0.5, 1.0, 1.5}));
  SweepOptions few;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1.2,0.8,1.0", "--frozen", "--trace", "1"}, few), "");
  EXPECT_TRUE(few.cycle.on && few.cycle.expansion.frozen);
  EXPECT_EQ(pvChoice(few)[kInputPhi], (std::vector<double>{0.8, 1.0, 1.2}));
  EXPECT_FALSE(few.tableWritten());  // the trace has standard output
}

// Every option of the table is described in the manual page, under a tag,
// and in exactly one row of the option tables of the README and
// docs/; neither names an option the table does not have. An option that
// turns on another says so in its help.
TEST(Options, EachIsInTheManualPageAndOnceInTheDocs) {
  const std::string source = ADIABAT_SOURCE_DIR;
  std::set<std::string> known;
  for (const SweepOptionSpec& option : sweepOptionTable()) {
    known.insert(option.name);
    if (option.short_name) known.insert(option.short_name);
  }
  // The options each tag of the page's OPTIONS section names, as typed.
  std::istringstream man(adiabat_test::readWhole(source + "/man/adiabat-sweep.1.in"));
  std::vector<std::set<std::string>> tags;
  std::string line, previous;
  bool in_options = false;
  const std::regex escaped_name("((?:\\\\-)+[a-z](?:[a-z0-9]|\\\\-)*)");
  while (std::getline(man, line)) {
    if (line.rfind(".SH", 0) == 0) in_options = line == ".SH OPTIONS";
    if (in_options && previous == ".TP" && std::regex_match(line, std::regex("^\\.B[IR]? .*"))) {
      std::set<std::string> names;
      for (std::sregex_iterator it(line.begin(), line.end(), escaped_name), end; it != end; ++it)
        names.insert(std::regex_replace(it->str(1), std::regex("\\\\-"), "-"));
      tags.push_back(names);
    }
    previous = line;
  }
  // The options each row of an option table names: its first cell's code spans.
  std::vector<std::string> files = {source + "/README.md"};
  for (const auto& entry : std::filesystem::directory_iterator(source + "/docs"))
    if (entry.path().extension() == ".md") files.push_back(entry.path().string());
  std::sort(files.begin() + 1, files.end());
  struct Row {
    std::string file;
    std::set<std::string> names;
  };
  std::vector<Row> rows;
  const std::regex option_name("`(-{1,2}[a-z][a-z0-9-]*)");
  for (const std::string& file : files) {
    std::istringstream text(adiabat_test::readWhole(file));
    bool in_table = false;
    while (std::getline(text, line)) {
      if (line == "| Option | Meaning | Default |") {
        in_table = true;
      } else if (in_table && line.rfind("|", 0) != 0) {
        in_table = false;
      } else if (in_table && line.rfind("|---", 0) != 0) {
        const std::string cell = line.substr(1, line.find(" | ") - 1);
        Row row{file.substr(source.size() + 1), {}};
        for (std::sregex_iterator it(cell.begin(), cell.end(), option_name), end; it != end; ++it)
          row.names.insert(it->str(1));
        rows.push_back(row);
      }
    }
  }
  ASSERT_FALSE(tags.empty());
  ASSERT_FALSE(rows.empty());
  for (const std::string& name : known) {
    EXPECT_TRUE(std::any_of(tags.begin(), tags.end(), [&](const std::set<std::string>& t) { return t.count(name); }))
        << name << " has no tag in man/adiabat-sweep.1.in";
    int count = 0;
    std::string where;
    for (const Row& row : rows)
      if (row.names.count(name)) {
        ++count;
        where += " " + row.file;
      }
    EXPECT_EQ(count, 1) << name << " is not in exactly one row of the option tables of README.md and docs/ (rows in:" << where << ")";
  }
  for (const std::set<std::string>& tag : tags)
    for (const std::string& name : tag)
      EXPECT_TRUE(known.count(name)) << name << " has a tag in man/adiabat-sweep.1.in but is no option";
  for (const Row& row : rows) {
    EXPECT_FALSE(row.names.empty()) << "a row of the option table in " << row.file << " names no option";
    for (const std::string& name : row.names)
      EXPECT_TRUE(known.count(name)) << name << " is in the option table of " << row.file << " but is no option";
  }
  for (const SweepOptionSpec& option : sweepOptionTable()) {
    if (option.implies) {
      EXPECT_NE(std::string(option.help).find(std::string("implies ") + option.implies), std::string::npos)
          << option.name;
      SweepOptions options;
      std::vector<const char*> args = {option.name};
      if (option.argument) args.push_back(option.name == std::string("--pv") ? "p.svg" : "1.5");
      for (const char* more : {"--fuel", "PETROL", "--phi", "1"}) args.push_back(more);
      std::string message = parse(args, options);
      EXPECT_EQ(message, "") << option.name;
      EXPECT_TRUE(options.cycle.on) << option.name;
    }
  }
}

// Fuels in the order given, whichever option gives them; a blend by its
// shares, with blanks around its names and numbers, labelled as typed without them.
TEST(Options, BlendsTakeTheirPlaceAmongTheFuels) {
  SweepOptions options;
  ASSERT_EQ(parse({"--fuel", "E10", "--blend", " PETROL : 90 , ETHANOL:1e1 ", "--fuel-file", "x.trel", "--blend",
                   "METHANOL:100", "--phi", "1"},
                  options),
            "");
  ASSERT_EQ(options.fuels.size(), 4u);
  EXPECT_EQ(options.fuels[0].name, "E10");
  EXPECT_TRUE(options.fuels[0].blend.empty());
  EXPECT_EQ(options.fuels[1].name, "PETROL:90+ETHANOL:1e1");
  ASSERT_EQ(options.fuels[1].blend.size(), 2u);
  EXPECT_EQ(options.fuels[1].blend[1].fuel, "ETHANOL");
  EXPECT_EQ(options.fuels[1].blend[1].percent, 10.0);
  EXPECT_TRUE(options.fuels[2].file);
  EXPECT_EQ(options.fuels[3].name, "METHANOL:100");
}

TEST(LibraryFuel, MatchedAsTheDialogueMatchesIt) {
  Fuel fuel;
  for (const char* name : {"PETROL", "PETROL  ", "PETROL  and more"}) {
    ASSERT_TRUE(takeLibraryFuel(name, fuel)) << name;
    EXPECT_EQ(fuel.label, "PETROL");
    EXPECT_EQ(fuel.properties.stoich_o2, 12.25);
  }
  for (const char* name : {"petrol", " PETROL", "PETROLEUM", "ETHANOL"})
    EXPECT_FALSE(takeLibraryFuel(name, fuel)) << name;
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
  Fuel fuel;
  ASSERT_TRUE(takeLibraryFuel("METHANE", fuel));
  SweepRow row = sweepPass(fuel, answers(false), 4.0, true);
  EXPECT_FALSE(row.valid);
  EXPECT_NE(row.notes.find("no root of the dissociation equation"), std::string::npos) << row.notes;
  EXPECT_NE(row.notes.find("end state not physical"), std::string::npos) << row.notes;
}

TEST(SweepPass, TooRichRowHasANoteOnly) {
  Fuel fuel;
  ASSERT_TRUE(takeLibraryFuel("METHANE", fuel));
  std::vector<SweepRow> rows = {sweepPass(fuel, answers(false), 4.5, true)};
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
    std::vector<SweepRow> rows = {sweepPass(fuel, answers(constant_pressure), 0.1, true),
                                  sweepPass(fuel, answers(constant_pressure), 1.0, false),
                                  sweepPass(fuel, answers(constant_pressure), 4.5, false),
                                  sweepPass(fuel, answers(constant_pressure), 1.0, Products::full),
                                  sweepPass(fuel, answers(constant_pressure), 4.5, Products::full)};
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
  const std::vector<SweepRow> rows = {sweepPass(fuel, answers(false), 1.0, true, cycle),
                                      sweepPass(fuel, answers(false), 2.75, false, cycle),
                                      sweepPass(fuel, answers(false), 4.5, false, cycle),
                                      sweepPass(fuel, answers(false), 0.001, false, cycle)};
  const adiabat_test::CsvRead csv(tableText(rows, methaneTable(false, true)));
  const char* const cycle_columns[] = {"T4_K",     "P4_bar",          "W_net_J",
                                       "efficiency", "imep_bar",      "efficiency_otto",
                                       "efficiency_air_standard"};
  // The cycle's columns after the step count, before the verdict.
  const auto steps = std::find(csv.header.begin(), csv.header.end(), "newton_steps");
  ASSERT_NE(steps, csv.header.end());
  EXPECT_TRUE(std::equal(std::begin(cycle_columns), std::end(cycle_columns), steps + 1));
  EXPECT_EQ(*(steps + 8), "NO_ppm");
  // Then engine-out NO's, empty on rows without the full products.
  const char* const nox_columns[] = {"rpm", "NO_exhaust_ppm", "NOx_g_per_kWh", "NO_freeze_deg", "valid"};
  EXPECT_TRUE(std::equal(std::begin(nox_columns), std::end(nox_columns), steps + 9));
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

using adiabat_test::readXml;
using adiabat_test::XmlElement;

TEST(Svg, TextIsEscaped) {
  EXPECT_EQ(xmlEscape("a<b & 'c' > \"d\"\x01"), "a&lt;b &amp; &apos;c&apos; &gt; &quot;d&quot;?");
  SvgWriter svg(10.0, 20.0);
  svg.open("g", {{"id", "a&b"}});
  svg.text("text", {{"x", 1.0}}, "x < y");
  const XmlElement document = readXml(svg.finish());
  EXPECT_EQ(document.name, "svg");
  EXPECT_EQ(document.attribute("viewBox"), "0 0 10.00 20.00");
  ASSERT_EQ(document.children.size(), 1u);
  const XmlElement& group = document.children[0];
  EXPECT_EQ(group.name + " " + group.attribute("id"), "g a&b");
  ASSERT_EQ(group.children.size(), 1u);
  EXPECT_EQ(group.children[0].name, "text");
  EXPECT_EQ(group.children[0].attribute("x"), "1.00");
  EXPECT_EQ(group.children[0].text, "x < y");
}

// ---- The plot, read back through an XML reader --------------------------------

using Point = std::pair<double, double>;

// The first group with this id, or null.
const XmlElement* groupWithId(const XmlElement& svg, const std::string& id) { return svg.find("g", "id", id); }

// The ids of the series groups: every group id but the panels, the legend and the title.
std::set<std::string> seriesIds(const XmlElement& svg) {
  std::set<std::string> ids;
  for (const XmlElement* e : svg.all()) {
    const std::string id = e->attribute("id");
    if (e->name == "g" && !id.empty() && id.compare(0, 6, "panel-") != 0 && id != "legend" && id != "title")
      ids.insert(id);
  }
  return ids;
}

// A series as drawn: the pieces of its line (a lone point is a circle) and its markers.
struct Shape {
  bool found = false;
  std::string stroke, marker_fill;
  std::vector<std::vector<Point>> pieces;
  std::vector<Point> markers;
  std::vector<Point> points() const {
    std::vector<Point> all;
    for (const std::vector<Point>& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
    return all;
  }
};

Shape seriesShape(const XmlElement& svg, const std::string& id) {
  Shape shape;
  const XmlElement* group = groupWithId(svg, id);
  if (!group) return shape;
  shape.found = true;
  shape.stroke = group->attribute("stroke");
  for (const XmlElement& child : group->children) {
    if (child.name == "polyline") {
      std::vector<Point> piece;
      std::istringstream points(child.attribute("points"));
      double x, y;
      char comma;
      while (points >> x >> comma >> y) piece.push_back({x, y});
      shape.pieces.push_back(piece);
    } else if (child.name == "circle") {
      shape.pieces.push_back({{child.number("cx"), child.number("cy")}});
    } else if (child.name == "g" && child.attribute("class") == "markers") {
      shape.marker_fill = child.attribute("fill");
      for (const XmlElement& marker : child.children)
        if (marker.name == "circle") shape.markers.push_back({marker.number("cx"), marker.number("cy")});
    }
  }
  return shape;
}

// The frame of panel n (from 1): its left, top, right and bottom edges.
struct Frame {
  double left = NAN, top = NAN, right = NAN, bottom = NAN;
};

Frame panelFrame(const XmlElement& svg, int panel) {
  Frame frame;
  if (const XmlElement* group = groupWithId(svg, "panel-" + std::to_string(panel)))
    for (const XmlElement& child : group->children)
      if (child.name == "rect" && child.attribute("class") != "strip") {  // the frame, not the strip under it
        frame.left = child.number("x");
        frame.top = child.number("y");
        frame.right = frame.left + child.number("width");
        frame.bottom = frame.top + child.number("height");
      }
  return frame;
}

// The texts of a group, with their positions, children only.
struct Text {
  double x, y;
  std::string text;
};

std::vector<Text> texts(const XmlElement* group) {
  std::vector<Text> all;
  if (group)
    for (const XmlElement& child : group->children)
      if (child.name == "text") all.push_back({child.number("x"), child.number("y"), child.text});
  return all;
}

// Rows of synthetic values: T3 and P3 rise with phi and the fuel's index,
// every mole fraction above 0.
SweepRow plotRow(double phi, bool dissociation, int fuel = 0) {
  SweepRow row;
  row.fuel = fuel;
  row.phi = phi;
  row.products = dissociation ? Products::six : Products::complete;
  row.valid = true;
  row.T3 = 2000.0 + 1000.0 * phi + 100.0 * fuel - (dissociation ? 50.0 : 0.0);
  row.P3_bar = 50.0 + 10.0 * phi + fuel;
  row.expansion_ratio = 5.0 + phi;
  row.x_products = {0.1, 0.01 * phi, 0.12, 0.001, 1e-4, 0.7, 0.0};
  return row;
}

// `ratios` ratios from 0.6 by 0.1, both settings, for each of `fuels` fuels.
std::vector<SweepRow> plotRows(int ratios, int fuels = 1) {
  std::vector<SweepRow> rows;
  for (int f = 0; f < fuels; ++f)
    for (int i = 0; i < ratios; ++i)
      for (bool dissociation : {false, true}) rows.push_back(plotRow(0.6 + 0.1 * i, dissociation, f));
  return rows;
}

// True when b is a linear map of a over the pairs, to the 0.01 coordinates are written with.
bool linear(const std::vector<Point>& pairs) {
  if (pairs.size() < 2) return true;
  auto [low, high] = std::minmax_element(pairs.begin(), pairs.end());
  const double slope = (high->second - low->second) / (high->first - low->first);
  for (const Point& p : pairs)
    if (std::fabs(low->second + slope * (p.first - low->first) - p.second) > 0.011) return false;
  return true;
}

const char* const kSpecies[] = {"CO2", "CO", "H2O", "H2", "O2", "N2"};

TEST(SvgPlot, MoleFractionsOnALogAxisFrom1e5To1) {
  // NaN breaks the line; zero, a negative value and one below 1e-5 lie on
  // the bottom edge (the panel's floor), one above 1 on the top.
  const double co[] = {0.1, 0.01, 1e-3, 0.0, 1e-4, 3e-7, 1.0, 1e-5, -0.2, NAN, 2e-5, 1.5};
  const std::vector<std::vector<double>> pieces = {{0.1, 0.01, 1e-3, 1e-5, 1e-4, 1e-5, 1.0, 1e-5, 1e-5}, {2e-5, 1.0}};
  std::vector<SweepRow> rows;
  for (int i = 0; i < 12; ++i) {
    rows.push_back(plotRow(0.5 + 0.1 * i, false));
    rows.back().x_products[kCO] = co[i];
  }
  SweepPlotInfo info;
  info.title = "log axis";
  const XmlElement svg = readXml(sweepSvg(rows, info));
  const Frame frame = panelFrame(svg, 3);
  ASSERT_EQ(frame.bottom - frame.top, 190.0);
  auto yOf = [&](double v) { return frame.bottom - (std::log10(v) + 5.0) / 5.0 * (frame.bottom - frame.top); };
  const Shape shape = seriesShape(svg, "CO-no");
  ASSERT_EQ(shape.pieces.size(), pieces.size());
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    ASSERT_EQ(shape.pieces[p].size(), pieces[p].size()) << "piece " << p;
    for (std::size_t i = 0; i < pieces[p].size(); ++i)
      EXPECT_NEAR(shape.pieces[p][i].second, yOf(pieces[p][i]), 0.006) << pieces[p][i];
  }
  // The decades are ticked and labelled, 10^-5 at the bottom edge, 1 at the top.
  const char* const labels[] = {"10\u207b\u2075", "10\u207b\u2074", "10\u207b\u00b3", "10\u207b\u00b2",
                                "10\u207b\u00b9", "1"};
  const std::vector<Text> panel_texts = texts(groupWithId(svg, "panel-3"));
  for (int e = -5; e <= 0; ++e) {
    auto label = std::find_if(panel_texts.begin(), panel_texts.end(),
                              [&](const Text& t) { return t.text == labels[e + 5]; });
    ASSERT_NE(label, panel_texts.end()) << labels[e + 5];
    EXPECT_NEAR(label->y - 4.0, yOf(std::pow(10.0, e)), 0.006) << labels[e + 5];
  }
  EXPECT_NEAR(yOf(1e-5), frame.bottom, 1e-9);
  EXPECT_NEAR(yOf(1.0), frame.top, 1e-9);
}

TEST(SvgPlot, MarkersOnEveryPointUpTo60Ratios) {
  for (int ratios : {1, 60, 61}) {
    SCOPED_TRACE(ratios);
    SweepPlotInfo info;
    info.title = "markers";
    const XmlElement svg = readXml(sweepSvg(plotRows(ratios), info));
    for (const char* id : {"T3-no", "P3-yes", "CO2-no", "N2-yes"}) {
      SCOPED_TRACE(id);
      const Shape shape = seriesShape(svg, id);
      ASSERT_EQ(shape.points().size(), static_cast<std::size_t>(ratios));
      if (ratios > 60) {
        EXPECT_TRUE(shape.markers.empty());
        continue;
      }
      EXPECT_EQ(shape.markers, shape.points());
      // Filled without dissociation, open with it.
      EXPECT_EQ(shape.marker_fill, std::string(id).find("-yes") != std::string::npos ? "white" : shape.stroke);
    }
  }
}

TEST(SvgPlot, PhiTicksEveryTenthOrFifthLabelledUnderTheLastPanel) {
  struct Case {
    double from, to;
    bool cycle;
    std::vector<std::string> labels;
  } cases[] = {
      {0.6, 1.5, false, {"0.6", "0.7", "0.8", "0.9", "1.0", "1.1", "1.2", "1.3", "1.4", "1.5"}},
      {0.5, 1.5, true, {"0.5", "0.6", "0.7", "0.8", "0.9", "1.0", "1.1", "1.2", "1.3", "1.4", "1.5"}},
      {0.8, 1.2, false, {"0.8", "0.9", "1.0", "1.1", "1.2"}},
      {0.5, 2.9, true, {"0.6", "0.8", "1.0", "1.2", "1.4", "1.6", "1.8", "2.0", "2.2", "2.4", "2.6", "2.8"}},
      {0.5, 4.5, false, {"1", "2", "3", "4"}},  // wider: the usual steps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    SweepPlotInfo info;
    info.title = "ticks";
    info.cycle = c.cycle;
    const XmlElement svg = readXml(sweepSvg({plotRow(c.from, false), plotRow(1.0, false), plotRow(c.to, false)}, info));
    const int last = c.cycle ? 6 : 3;  // with the cycle: T4, the efficiency and the IMEP
    for (int panel = 1; panel <= last; ++panel) {
      const Frame frame = panelFrame(svg, panel);
      std::vector<std::string> labels;
      for (const Text& t : texts(groupWithId(svg, "panel-" + std::to_string(panel)))) {
        if (t.y < frame.bottom + 10.0) continue;  // not a tick of the value axis
        labels.push_back(t.text);
        const double at = frame.left + (std::strtod(t.text.c_str(), nullptr) - c.from) / (c.to - c.from) *
                                           (frame.right - frame.left);
        EXPECT_NEAR(t.x, at, 0.006) << t.text;
      }
      EXPECT_EQ(labels, panel == last ? c.labels : std::vector<std::string>{}) << "panel " << panel;
    }
  }
}

TEST(SvgPlot, SeveralFuelsHaveAColourEachAndNumberedSeries) {
  // The second fuel without dissociation only.
  std::vector<SweepRow> rows;
  for (const SweepRow& row : plotRows(5, 3))
    if (row.fuel != 1 || !(row.products == Products::six)) rows.push_back(row);
  SweepPlotInfo info;
  info.title = "three fuels";
  const std::string long_name = "a fuel file whose name is longer than the legend has room for.dat";
  info.fuels = {"PETROL", "METHANE", long_name};
  const XmlElement svg = readXml(sweepSvg(rows, info));

  std::set<std::string> expected;
  for (std::string quantity : {"T3", "P3", "CO2", "CO", "H2O", "H2", "O2", "N2"})
    for (const char* series : {"-no-1", "-yes-1", "-no-2", "-no-3", "-yes-3"}) expected.insert(quantity + series);
  EXPECT_EQ(seriesIds(svg), expected);

  // One colour per fuel, the same in every panel, and its name in the legend beside it.
  const XmlElement* legend = groupWithId(svg, "legend");
  ASSERT_NE(legend, nullptr);
  const std::vector<const XmlElement*> legend_items = legend->all();
  std::set<std::string> colours;
  for (int fuel = 1; fuel <= 3; ++fuel) {
    const std::string colour = seriesShape(svg, "T3-no-" + std::to_string(fuel)).stroke;
    colours.insert(colour);
    for (const std::string& id : expected)
      if (id.substr(id.rfind('-') + 1) == std::to_string(fuel)) {
        EXPECT_EQ(seriesShape(svg, id).stroke, colour) << id;
      }
    const std::string name = info.fuels[fuel - 1];
    auto line = std::find_if(legend_items.begin(), legend_items.end(),
                             [&](const XmlElement* e) { return e->attribute("stroke") == colour; });
    ASSERT_NE(line, legend_items.end()) << name;
    auto text = std::find_if(line, legend_items.end(), [](const XmlElement* e) { return e->name == "text"; });
    ASSERT_NE(text, legend_items.end()) << name;
    const std::string label = (*text)->text;
    if (fuel < 3) {
      EXPECT_EQ(label, name);
    } else {  // cut to fit, whole in its tooltip
      EXPECT_EQ(label.substr(label.size() - 3), "\u2026");
      EXPECT_EQ(name.compare(0, label.size() - 3, label, 0, label.size() - 3), 0) << label;
      EXPECT_LE(textWidth(label, 12.0, false), 760.0 - 616.0);
      EXPECT_NE(svg.find([&](const XmlElement& e) { return e.name == "title" && e.text == name; }), nullptr);
    }
  }
  EXPECT_EQ(colours.size(), 3u);

  // Each series holds its own fuel's rows.
  std::vector<Point> temperatures;
  for (const SweepRow& row : rows) {
    const Shape shape = seriesShape(
        svg, std::string("T3") + ((row.products == Products::six) ? "-yes-" : "-no-") + std::to_string(row.fuel + 1));
    ASSERT_EQ(shape.points().size(), 5u);
    temperatures.push_back({row.T3, shape.points()[std::lround((row.phi - 0.6) / 0.1)].second});
  }
  EXPECT_TRUE(linear(temperatures));

  // The mole fractions are small multiples: a panel per species, named above it.
  for (int k = 0; k < 6; ++k) {
    const XmlElement* panel = groupWithId(svg, "panel-" + std::to_string(3 + k));
    ASSERT_NE(panel, nullptr);
    const XmlElement* name = panel->find("text", "class", "panel-name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text, kSpecies[k]);
  }
}

TEST(SvgPlot, CyclePanelsUnderTheOthers) {
  for (int fuels : {1, 2}) {
    SCOPED_TRACE(fuels);
    std::vector<SweepRow> rows = plotRows(9, fuels);  // phi 0.6 to 1.4
    for (SweepRow& row : rows) {
      row.cycle = true;
      row.efficiency = 0.3 + 0.05 * row.phi - ((row.products == Products::six) ? 0.01 : 0.0);
      row.efficiency_otto = row.efficiency_air_standard = 0.565;
      row.imep_bar = 8.0 + 4.0 * row.phi + row.fuel;
      // Not valid: 1.0 with dissociation, 1.4 both ways.
      if ((std::fabs(row.phi - 1.0) < 1e-9 && (row.products == Products::six)) || std::fabs(row.phi - 1.4) < 1e-9) {
        row.valid = false;
        row.efficiency = row.efficiency_otto = row.efficiency_air_standard = row.imep_bar = NAN;
      }
    }
    SweepPlotInfo info;
    info.title = "cycle";
    info.cycle = true;
    info.fuels.resize(fuels, "FUEL");
    const XmlElement svg = readXml(sweepSvg(rows, info));
    info.cycle = false;
    const XmlElement without_cycle = readXml(sweepSvg(rows, info));

    // Three panels more (T4, the efficiency, the IMEP), the size of the first, and a taller plot.
    const int exhaust_panel = fuels > 1 ? 9 : 4;  // after the small multiples of the mole fractions
    const Frame first = panelFrame(svg, 1), before = panelFrame(svg, exhaust_panel - 1);
    const Frame exhaust = panelFrame(svg, exhaust_panel), fourth = panelFrame(svg, exhaust_panel + 1),
                fifth = panelFrame(svg, exhaust_panel + 2);
    EXPECT_EQ(fourth.bottom - fourth.top, first.bottom - first.top);
    EXPECT_EQ(fifth.top - fourth.top, fourth.top - exhaust.top);
    EXPECT_EQ(svg.number("height") - without_cycle.number("height"), fifth.bottom - before.bottom);
    EXPECT_EQ(groupWithId(without_cycle, "panel-" + std::to_string(exhaust_panel)), nullptr);

    for (int f = 1; f <= fuels; ++f) {
      const std::string n = fuels > 1 ? "-" + std::to_string(f) : "";
      for (const char* quantity : {"efficiency", "imep"}) {
        EXPECT_EQ(seriesShape(svg, quantity + std::string("-no") + n).points().size(), 8u) << quantity;
        EXPECT_EQ(seriesShape(svg, quantity + std::string("-yes") + n).points().size(), 7u) << quantity;
      }
      // Once per ratio with a valid row, as a reference without markers.
      const Shape otto = seriesShape(svg, "air-standard" + n);
      ASSERT_EQ(otto.points().size(), 8u);
      EXPECT_TRUE(otto.markers.empty());
      EXPECT_EQ(otto.stroke, "#999999");
      // Points: efficiency and the Otto value on one axis of the fourth panel, IMEP on the fifth.
      std::vector<Point> efficiencies, imeps;
      for (const SweepRow& row : rows) {
        if (!row.valid || row.fuel != f - 1) continue;
        const std::size_t i = std::lround((row.phi - 0.6) / 0.1);
        const std::string setting = (row.products == Products::six) ? "-yes" : "-no";
        const std::vector<Point> e = seriesShape(svg, "efficiency" + setting + n).points();
        const std::vector<Point> p = seriesShape(svg, "imep" + setting + n).points();
        const std::size_t at = (row.products == Products::six) && i > 4 ? i - 1 : i;  // after the gap at 1.0
        efficiencies.push_back({row.efficiency, e[at].second});
        imeps.push_back({row.imep_bar, p[at].second});
        EXPECT_NEAR(e[at].first, otto.points()[i].first, 1e-9);
        EXPECT_GT(e[at].second, fourth.top);
        EXPECT_LT(p[at].second, fifth.bottom);
      }
      efficiencies.push_back({0.565, otto.points()[0].second});
      EXPECT_TRUE(linear(efficiencies));
      EXPECT_TRUE(linear(imeps));
    }
    // The invalid rows crossed in every panel.
    const std::vector<const XmlElement*> elements = svg.all();
    auto crosses = [&](const char* setting) {
      return std::count_if(elements.begin(), elements.end(),
                           [&](const XmlElement* e) { return e->name == "g" && e->attribute("class") == setting; });
    };
    const int panels = fuels > 1 ? 11 : 6;
    EXPECT_EQ(crosses("invalid-yes"), panels * 2 * fuels);
    EXPECT_EQ(crosses("invalid-no"), panels * fuels);
    // The phi axis's name under the last panel.
    const XmlElement* name =
        svg.find([](const XmlElement& e) { return e.name == "text" && e.text == "Equivalence ratio phi (-)"; });
    ASSERT_NE(name, nullptr);
    EXPECT_GT(name->number("y"), fifth.bottom + 19.0);
  }
}

TEST(SvgPlot, TitleFitsTheWidth) {
  struct Case {
    std::string title;
    std::size_t lines;
    bool cut;
    bool smaller = false;
  } cases[] = {
      {"PETROL: 1 bar, 300 K, compression ratio 8, index 1.3, constant volume", 1, false},
      {"PETROL, METHANE and OCTANE: 1.01325 bar, 373 K, compression ratio 8, index 1.3, constant volume", 2, false},
      {[] {
         std::string words = "abcdefghij";
         for (int i = 0; i < 15; ++i) words += " abcdefghij";
         return words;
       }(),
       2, false, true},
      {"/a/path/without/a/space/" + std::string(100, 'q') + "/that/is/too/long/for/one/line.dat", 2, false, true},
      {std::string(400, 'w'), 2, true, true},
      {"\xC3\xA9t\xC3\xA9 " + [] {
         std::string e;
         for (int i = 0; i < 300; ++i) e += "\xC3\xA9";  // é, never cut in two
         return e;
       }(),
       2, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.substr(0, 40));
    SweepPlotInfo info;
    info.title = c.title;
    const std::string text = sweepSvg(plotRows(3), info);
    const XmlElement svg = readXml(text);
    const XmlElement* title = groupWithId(svg, "title");
    ASSERT_NE(title, nullptr);
    const double size = title->number("font-size");
    EXPECT_GE(size, 10.0);
    EXPECT_EQ(size < 15.0, c.smaller);
    std::vector<std::string> lines;
    for (const Text& t : texts(title)) {
      lines.push_back(t.text);
      EXPECT_LE(textWidth(t.text, size, true), 720.0) << t.text;
    }
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos);
    const bool tooltip = !title->children.empty() && title->children[0].name == "title" &&
                         title->children[0].text == c.title;
    EXPECT_EQ(tooltip, c.cut);
    std::string joined = lines[0];
    for (std::size_t i = 1; i < lines.size(); ++i)
      joined += (c.title.compare(joined.size(), 1, " ") == 0 ? " " : "") + lines[i];
    if (!c.cut) {
      EXPECT_EQ(joined, c.title);
    } else {
      ASSERT_EQ(joined.substr(joined.size() - 3), "\u2026");
      EXPECT_EQ(c.title.compare(0, joined.size() - 3, joined, 0, joined.size() - 3), 0);
    }
    if (c.lines == 2 && !c.cut && size == 15.0 && c.title.find(", ") != std::string::npos) {
      EXPECT_EQ(lines[0].back(), ',');  // split after a comma
    }
  }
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
  Fuel fuel;
  takeLibraryFuel("PETROL", fuel);
  CycleInputs conditions;
  std::vector<SweepRow> rows;
  for (double phi : {0.7, 1.0, 1.3}) rows.push_back(sweepPass(fuel, conditions, phi, true));
  CsvTable table;
  table.fuels = {"PETROL"};
  texts.csv = tableText(rows, table);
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
