// A study's inputs: ratio lists, each input's values, ranges and lists, the
// guard on the rows, the plot's axis, the P-V choice and the selections.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sweep/options.h"
#include "sweep/study.h"
#include "tests/sweep_options.h"

namespace adiabat {
namespace {

using adiabat_test::parse;
using adiabat_test::valuesOf;

// Values are compared as exact doubles, so a range may not be built by adding its step over and
// over: 0.1 + 0.1 + 0.1 gives 0.30000000000000004, not the 0.3 expected here. TO counts only when
// a step lands on it: 1:1.25:0.1 ends at 1.2, while 2:2:0.5 is the single value 2. A list keeps
// the order and the repeats it was written with.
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

// The message is compared whole, so rewording one in the parser means changing it here too.
// 1:2:1e-9 would be a billion and one ratios, past the cap of 100000. That cap is parsePhiList's
// own: the row guard's test below has --phi take 0.5:1.5:0.00001, which is 100001 ratios. With a
// step of 1e-16 the second value, 1 + 1e-16, is 1 again at 15 significant digits, hence the
// refusal.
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
    // Only the message is checked: what phis holds after a refusal is left open, so callers have
    // no promise about it from this test.
    EXPECT_EQ(parsePhiList(c.text, phis), c.why) << c.text;
  }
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
    // Fresh options for each case: a given flag left over from the case before would break the
    // check of the other inputs.
    SweepOptions options;
    ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1", c.option, c.text}, options), "") << c.option << " " << c.text;
    // The input's index is found by its option's spelling, so the cases don't depend on the order
    // of the inputs. It starts at -1 so that an option missing from the table stops the test at
    // the assertion below, before it is used as an index.
    int input = -1;
    for (int i = 0; i < kStudyInputCount; ++i)
      if (c.option == std::string(studyInputs()[i].option)) input = i;
    ASSERT_GE(input, 0);
    EXPECT_TRUE(options.given[input]);
    EXPECT_EQ(valuesOf(options.inputs[input]), c.values) << c.option << " " << c.text;
    // The other inputs keep their presets.
    for (int i = 0; i < kRowInputCount; ++i)
      if (i != input) {
        // The flag stands for the preset: the values themselves are not compared here. The bound
        // is kRowInputCount, not the kStudyInputCount of the search above, and --phi is on each of
        // these command lines.
        EXPECT_FALSE(options.given[i]) << i;
      }
  }
}

// A single value is refused in the words it always had; a list's or a
// range's bad value is named before them.
TEST(StudyValues, Refused) {
  // A lone value is quoted once, as in '27': outside 100 to 2000. In a list or range the whole
  // text is quoted and the bad value named after it, as in '300,27': 27: outside 100 to 2000. For
  // a range that value can be either end: 0.5:12:1 fails on FROM, 250:2400:50 on TO.
  struct Case {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"--compression-ratio", "6,8x"}, "--compression-ratio '6,8x': '8x' is not a number"},
      {{"--compression-ratio", "0.5,8"},
       "--compression-ratio '0.5,8': 0.5: must be at least 1: the charge is compressed (1: not at all, the flame "
       "alone)"},
      {{"--compression-ratio", "0.5:12:1"},
       "--compression-ratio '0.5:12:1': 0.5: must be at least 1: the charge is compressed (1: not at all, the flame "
       "alone)"},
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
    // A valid fuel and ratio come first, so the message can only be about the option under test.
    std::vector<const char*> args = {"--fuel", "PETROL", "--phi", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SweepOptions options;
    EXPECT_EQ(parse(args, options), c.message);
  }
}

// A range finds its own values without going through them all, however
// its rounding to 15 digits folds them.
TEST(StudyValues, RangesHoldTheirValuesOnly) {
  // The steps run from wide to finer than the doubles themselves. Near 1 doubles lie about 2.2e-16
  // apart, so a step of 1e-14 still passes some 45 of them. Near 1.8e308 they lie about 2e292
  // apart, so a step of 5e291 is a quarter of the spacing and neighbouring values fall on the same
  // double.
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
    // The text must have been kept as a range, else the checks below would be testing the lookup
    // in a plain list.
    ASSERT_TRUE(list.isRange());
    for (std::size_t i = 0; i < list.size(); ++i) {
      ASSERT_TRUE(list.contains(list[i])) << text << " value " << i;
      if (i + 1 == list.size()) continue;
      // Each value is halved before adding, because the sum of two values near 1.8e308 would
      // overflow to infinity. The halves stay exact even at 1e-300, which is well above the
      // smallest normal double.
      const double between = list[i] / 2 + list[i + 1] / 2;
      // Between equal or adjacent doubles the midpoint rounds to one of the two, which the range
      // does hold, so only a midpoint distinct from both is tested. For 250 and 275 it is 262.5,
      // which must not be found.
      if (between != list[i] && between != list[i + 1]) {
        EXPECT_FALSE(list.contains(between)) << text << " " << i;
      }
    }
    EXPECT_FALSE(list.contains(list[0] / 2));
    // In the last case this product overflows, so there the check is that infinity is not taken
    // for a value of the range.
    EXPECT_FALSE(list.contains(list[list.size() - 1] * 1.5));
    EXPECT_EQ(list.repeated().has_value(), repeats) << text;
  }
}

// A study of more than ten million rows (fuels, values and products) is
// refused before any value is taken, unless --max-rows raises the limit;
// it is the only limit of --phi.
TEST(StudyValues, TheGuardCountsEveryRow) {
  // The count is fuels times the values of each input times products, two products unless
  // --dissociation says otherwise. The first case is 100001 ratios x 61 compression ratios x 2 =
  // 12200122. The third overflows a double, so its message can only say more than 1e308. The limit
  // itself must be written in plain digits: 1e7 is refused although it is a whole number.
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
  // A limit equal to the count is enough: the study refused above at the default limit is taken
  // once --max-rows is exactly its 12200122 rows.
  SweepOptions raised;
  EXPECT_EQ(parse({"--fuel", "PETROL", "--phi", "0.5:1.5:0.00001", "--compression-ratio", "6:12:0.1", "--max-rows",
                   "12200122"},
                  raised),
            "");
  EXPECT_EQ(raised.rows(), 12200122.0);
  // The same boundary on a small study: 3 ratios x 2 temperatures x 2 products = 12 rows, taken at
  // 12 and refused at 11 above.
  SweepOptions exact;
  EXPECT_EQ(parse({"--fuel", "PETROL", "--phi", "0.8,1,1.2", "--temperature", "300,350", "--max-rows", "12"}, exact),
            "");
}

// The plot's axis: --x, else phi when it varies, else the input with the most
// values (the first in the nesting order of those with as many), else phi.
TEST(StudyValues, PlotAxisAndPvChoice) {
  // On the axis the diagram takes the first, middle and last values: 6:12:1 gives 6, 9 and 12. Off
  // the axis one or two values are all kept, while three or more are cut to the middle one, the
  // lower of two middles: 6,8,10 gives 8 and 6:9:1 gives 7. --pv-phi and --pv-select replace this
  // choice for the inputs they name and leave the others to it. An expansion index that was not
  // given is NaN.
  struct Case {
    std::vector<const char*> args;
    int axis;
    std::vector<std::vector<double>> pv;  // the P-V diagram's values, by StudyInput
  } cases[] = {
      {{"--phi", "0.6:1.4:0.1"}, kInputPhi, {{1.01325}, {373}, {5}, {1.3}, {NAN}, {0}, {0}, {1.01325}, {3000}, {0.6, 1.0, 1.4}}},
      {{"--phi", "0.8,1,1.2", "--compression-ratio", "6:12:1"},
       kInputPhi,
       {{1.01325}, {373}, {9}, {1.3}, {NAN}, {0}, {0}, {1.01325}, {3000}, {0.8, 1.0, 1.2}}},
      {{"--phi", "0.8,1,1.2", "--compression-ratio", "6:12:1", "--x", "compression_ratio"},
       kInputCompressionRatio,
       {{1.01325}, {373}, {6, 9, 12}, {1.3}, {NAN}, {0}, {0}, {1.01325}, {3000}, {1.0}}},
      {{"--phi", "0.8,1,1.2", "--compression-ratio", "6,8"}, kInputPhi,
       {{1.01325}, {373}, {6, 8}, {1.3}, {NAN}, {0}, {0}, {1.01325}, {3000}, {0.8, 1.0, 1.2}}},
      {{"--phi", "0.8,1,1.2", "--compression-ratio", "6,8,10"}, kInputPhi,
       {{1.01325}, {373}, {8}, {1.3}, {NAN}, {0}, {0}, {1.01325}, {3000}, {0.8, 1.0, 1.2}}},
      {{"--phi", "1", "--compression-ratio", "6,8", "--temperature", "300,350"}, kInputTemperature,
       {{1.01325}, {300, 350}, {6, 8}, {1.3}, {NAN}, {0}, {0}, {1.01325}, {3000}, {1}}},
      {{"--phi", "1", "--compression-ratio", "6,8,10", "--temperature", "300,350"}, kInputCompressionRatio,
       {{1.01325}, {300, 350}, {6, 8, 10}, {1.3}, {NAN}, {0}, {0}, {1.01325}, {3000}, {1}}},
      {{"--phi", "1", "--compression-ratio", "6:9:1", "--temperature", "300,350", "--x", "T1_K"}, kInputTemperature,
       {{1.01325}, {300, 350}, {7}, {1.3}, {NAN}, {0}, {0}, {1.01325}, {3000}, {1}}},
      {{"--phi", "0.5:1.5:0.1", "--pressure", "1,2", "--pv-select", "P1_bar=2,phi=0.7,phi=0.9"}, kInputPhi,
       {{2}, {373}, {5}, {1.3}, {NAN}, {0}, {0}, {1.01325}, {3000}, {0.7, 0.9}}},
      {{"--phi", "0.5:1.5:0.1", "--pressure", "1,2", "--pv-phi", "0.6"}, kInputPhi,
       {{1, 2}, {373}, {5}, {1.3}, {NAN}, {0}, {0}, {1.01325}, {3000}, {0.6}}},
      {{"--phi", "0.5:1.5:0.1", "--expansion-index", "1.2:1.4:0.05", "--x", "phi"}, kInputPhi,
       {{1.01325}, {373}, {5}, {1.3}, {1.3}, {0}, {0}, {1.01325}, {3000}, {0.5, 1.0, 1.5}}},
  };
  for (const Case& c : cases) {
    // --pv is on each command line because --pv-select and --x are refused without a diagram to
    // apply to.
    std::vector<const char*> args = {"--fuel", "PETROL", "--pv", "p.svg"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SweepOptions options;
    ASSERT_EQ(parse(args, options), "");
    EXPECT_EQ(plotAxis(options), c.axis) << c.args[1];
    const auto choice = pvChoice(options);
    for (int i = 0; i < kStudyInputCount; ++i) {
      // The sizes must agree before the values are compared, since the loop below indexes both
      // lists by the same k.
      ASSERT_EQ(choice[i].size(), c.pv[i].size()) << c.args[1] << " input " << i;
      // NaN is not equal to itself, so the expansion index that was not given needs the isnan
      // pair; a plain comparison would fail on it.
      for (std::size_t k = 0; k < choice[i].size(); ++k)
        EXPECT_TRUE(choice[i][k] == c.pv[i][k] || (std::isnan(choice[i][k]) && std::isnan(c.pv[i][k])))
            << c.args[1] << " input " << i;
    }
  }
}

// The P-V diagram's cycles, counted before any pass: each chosen point once
// per fuel and products, a value listed twice once; more than the bound is
// refused with the count.
TEST(StudyValues, PvCyclesCountedAndBoundedBeforeThePasses) {
  // The counts multiply out by hand: 0.6:1.4:0.1 is cut to 3 ratios, times 2 products = 6. With
  // --pv-phi 1,1 the ratio counts once: 2 fuels x 1 x 3 products = 6. The bound is inclusive:
  // 100000 cycles pass, 200000 do not. The last case has 5 x 1001 x 1000 x 2 = 10010000 rows,
  // hence its --max-rows, yet only 5 x 1001 x 2 x 2 = 20020 cycles.
  struct Case {
    std::vector<const char*> args;
    double cycles;
    const char* message;  // "" when taken
  } cases[] = {
      {{"--fuel", "PETROL", "--phi", "0.6:1.4:0.1"}, 6, ""},
      {{"--fuel", "PETROL,METHANE", "--phi", "1,1,2", "--pv-phi", "1,1", "--dissociation", "all"}, 6, ""},
      {{"--fuel", "PETROL", "--phi", "1", "--compression-ratio", "6,8", "--pv-select",
        "compression_ratio=8,compression_ratio=8,compression_ratio=6"},
       4, ""},
      {{"--fuel", "PETROL", "--phi", "1", "--expansion-index", "1.2,1.3", "--x", "expansion_index"}, 4, ""},
      {{"--fuel", "PETROL", "--phi", "0.0001:10:0.0001", "--pv-phi", "0.0001:10:0.0001", "--dissociation", "no"},
       100000, ""},
      {{"--fuel", "PETROL", "--phi", "0.0001:10:0.0001", "--pv-phi", "0.0001:10:0.0001"}, 200000,
       "--pv: the P-V diagram draws at most 100000 cycles, and the study asks for 200000"},
      {{"--fuel", "PETROL,METHANE,PROPANE,OCTANE,BENZENE", "--phi", "0.5:1.5:0.001", "--compression-ratio",
        "5:104.9:0.1", "--pv-phi", "0.5:1.5:0.001", "--pv-select", "compression_ratio=5,compression_ratio=6",
        "--max-rows", "20000000"},
       20020, ""},
  };
  for (const Case& c : cases) {
    std::vector<const char*> args = c.args;
    args.insert(args.end(), {"--pv", "p.svg"});
    // The trace is labelled with the --phi text, which sits at position 3 only as long as each
    // case starts with --fuel and then --phi.
    SCOPED_TRACE(c.args[3]);
    SweepOptions options;
    EXPECT_EQ(parse(args, options), c.message);
    // The count is read after a refusal too, so parse must have filled in the values and the
    // selections by the time it refuses the cycles.
    EXPECT_EQ(pvCycleCount(options), c.cycles);
  }
  // The T-s diagram alone draws the default choice: a few cycles however
  // large the study.
  SweepOptions ts_alone;
  EXPECT_EQ(parse({"--fuel", "PETROL", "--phi", "0.0001:10:0.0001", "--ts", "ts.svg", "--compression-ratio", "5,6",
                   "--x", "compression_ratio"},
                  ts_alone),
            "");
  // Both compression ratios are on the axis and kept, the 100000 ratios are cut to their middle
  // one, and there are two products: 2 x 1 x 2 = 4.
  EXPECT_EQ(pvCycleCount(ts_alone), 4.0);
}

// Selections are checked against the study's own values, not just against the input's limits: 9 is
// a valid compression ratio but not one of 6,8. An input that was not given has no value to
// select, so expansion_index=1.2 is refused, and it cannot be the axis either.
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
       "expansion_index, residual, egr, P_exhaust_bar, rpm)"},
      {{"--pv", "p.svg", "--pv-select", "compression_ratio"},
       "--pv-select 'compression_ratio': NAME=VALUE expected, not 'compression_ratio'"},
      {{"--pv", "p.svg", "--pv-select", "compression_ratio=eight"}, "--pv-select 'compression_ratio=eight': 'eight' is not a number"},
      {{"--trace", "1", "--trace-select", "phi=1"}, "--trace-select: the ratio is --trace's"},
      {{"--trace", "1", "--trace-select", "expansion_index=1.2"},
       "--trace-select: expansion_index=1.2 is not one of the study's values"},
      {{"--x", "T1_K"}, "--x needs --svg, --plot-each, --pv, --ts or --crank-plot"},
      {{"--x", "T1", "--svg", "s.svg"}, "--x 'T1': not an input (phi, P1_bar, T1_K, compression_ratio, index, expansion_index, "
       "residual, egr, P_exhaust_bar, rpm)"},
      {{"--x", "expansion_index", "--svg", "s.svg"}, "--x expansion_index needs --expansion-index"},
  };
  for (const Case& c : cases) {
    // The base study has 6 and 8 as compression ratios, so the first two cases select a value that
    // exists and are refused only for the missing --pv or --trace.
    std::vector<const char*> args = {"--fuel", "PETROL", "--phi", "1", "--compression-ratio", "6,8"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SweepOptions options;
    EXPECT_EQ(parse(args, options), c.message);
  }
}

}  // namespace
}  // namespace adiabat
