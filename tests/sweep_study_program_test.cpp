// Whole runs of adiabat-sweep's studies: each row the row of a run with its
// one value, the speeds' rows, engine-out NO over them, the rows' order, and
// a trace narrowed to one run's.
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/sweep_run.h"

namespace adiabat {
namespace {

using namespace sweep_run;


// The lines of a table after its header.
std::vector<std::string> tableRows(const std::string& csv) {
  std::vector<std::string> lines = split(csv, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

// Every row of a study is, byte for byte, the row of a run with that one
// value; the study's rows of each value come together, in the values' order.
TEST(SweepStudy, EveryRowIsTheRowOfASingleRun) {
  const struct {
    const char* option;
    const char* values;
    std::vector<const char*> each;
  } studies[] = {
      {"--compression-ratio", "6:12:1", {"6", "7", "8", "9", "10", "11", "12"}},
      {"--temperature", "250:400:25", {"250", "275", "300", "325", "350", "375", "400"}},
      {"--pressure", "0.5:2.5:0.5", {"0.5", "1", "1.5", "2", "2.5"}},
      {"--index", "1.25,1.35", {"1.25", "1.35"}},
      {"--expansion-index", "1.2:1.4:0.1", {"1.2", "1.3", "1.4"}},
  };
  WorkDir dir;
  for (const char* mode : {"volume", "pressure"}) {
    for (const auto& study : studies) {
      SCOPED_TRACE(std::string(study.option) + " " + study.values + ", constant " + mode);
      const std::vector<std::string> fixed = {"--fuel", "PETROL", "--phi", "0.8,1,1.2", "--cycle", "--mode", mode};
      std::vector<std::string> args = fixed;
      args.insert(args.end(), {study.option, study.values});
      const RunResult whole = run(ADIABAT_SWEEP_PROGRAM, args, dir.path());
      ASSERT_EQ(whole.status, 0) << whole.err;
      EXPECT_EQ(whole.err, "");
      const std::vector<std::string> rows = tableRows(whole.out);
      ASSERT_EQ(rows.size(), study.each.size() * 6);
      for (std::size_t v = 0; v < study.each.size(); ++v) {
        args = fixed;
        args.insert(args.end(), {study.option, study.each[v]});
        const RunResult single = run(ADIABAT_SWEEP_PROGRAM, args, dir.path());
        ASSERT_EQ(single.status, 0) << single.err;
        EXPECT_EQ(single.out.substr(0, single.out.find('\n')), whole.out.substr(0, whole.out.find('\n')));
        const std::vector<std::string> expected = tableRows(single.out);
        ASSERT_EQ(expected.size(), 6u);
        for (std::size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(rows[v * 6 + r], expected[r]) << study.each[v];
      }
    }
  }
}

// A study of engine speeds: each row, the full rows' NO included, is byte
// for byte the row of a run at that speed alone, though the study computes
// only NO again at a point's later speeds.
TEST(SweepStudy, EverySpeedsRowIsTheRowOfASingleRun) {
  const std::vector<const char*> speeds = {"1500", "4000", "6500"};
  WorkDir dir;
  for (const char* mode : {"volume", "pressure"}) {
    SCOPED_TRACE(std::string("constant ") + mode);
    const std::vector<std::string> fixed = {"--fuel", "PETROL,METHANE", "--phi", "0.8,1,1.2", "--cycle",
                                            "--dissociation", "all", "--mode", mode};
    for (const char* ratio : {"8", "10"}) {
      std::vector<std::string> args = fixed;
      args.insert(args.end(), {"--compression-ratio", ratio});
      const std::size_t point_rows = 3 * 3;  // the ratios' rows, three products each
      std::vector<std::string> whole_args = args;
      whole_args.insert(whole_args.end(), {"--rpm", "1500:6500:2500"});
      const RunResult whole = run(ADIABAT_SWEEP_PROGRAM, whole_args, dir.path());
      ASSERT_EQ(whole.status, 0) << whole.err;
      const std::vector<std::string> rows = tableRows(whole.out);
      ASSERT_EQ(rows.size(), 2 * speeds.size() * point_rows);
      for (std::size_t f = 0; f < 2; ++f)
        for (std::size_t v = 0; v < speeds.size(); ++v) {
          std::vector<std::string> single_args = args;
          single_args[1] = f == 0 ? "PETROL" : "METHANE";
          single_args.insert(single_args.end(), {"--rpm", speeds[v]});
          const RunResult single = run(ADIABAT_SWEEP_PROGRAM, single_args, dir.path());
          ASSERT_EQ(single.status, 0) << single.err;
          const std::vector<std::string> expected = tableRows(single.out);
          ASSERT_EQ(expected.size(), point_rows);
          for (std::size_t r = 0; r < point_rows; ++r)
            EXPECT_EQ(rows[(f * speeds.size() + v) * point_rows + r], expected[r]) << speeds[v];
        }
    }
  }
}

// Engine-out NO over the built-in fuels, two compression ratios and three
// speeds: below the equilibrium NO at state 3 and above 0, and in lean
// mixtures, where NO has too little time to form, falling as the speed rises.
TEST(SweepStudy, ExhaustNoLiesBelowStateThreesAndLeanFallsWithSpeed) {
  WorkDir dir;
  for (const char* mode : {"volume", "pressure"}) {
    SCOPED_TRACE(std::string("constant ") + mode);
    const RunResult result =
        run(ADIABAT_SWEEP_PROGRAM,
            {"--fuel", "PETROL,METHANE", "--compression-ratio", "8,10", "--phi", "0.8:1.2:0.1", "--pressure", "1",
             "--temperature", "300", "--dissociation", "full", "--cycle", "--rpm", "1500,3000,6000", "--mode", mode},
            dir.path());
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::map<std::string, std::string>> rows = csvRows(result.out);
    ASSERT_EQ(rows.size(), 2u * 2u * 3u * 5u);
    std::map<std::string, std::vector<double>> lean;  // by fuel and ratio, in the speeds' order
    for (const auto& row : rows) {
      const std::string where = row.at("fuel") + " r " + row.at("compression_ratio") + " phi " + row.at("phi") +
                                " at " + row.at("rpm");
      EXPECT_EQ(row.at("valid"), "true") << where;
      const double exhaust = std::stod(row.at("NO_exhaust_ppm")), state3 = std::stod(row.at("NO_ppm"));
      EXPECT_GT(exhaust, 0.0) << where;
      EXPECT_LT(exhaust, state3) << where;
      EXPECT_GT(std::stod(row.at("NOx_g_per_kWh")), 0.0) << where;
      const double freeze = std::stod(row.at("NO_freeze_deg"));
      EXPECT_TRUE(freeze >= 0.0 && freeze <= 180.0) << where;
      if (row.at("phi") == "0.8") lean[row.at("fuel") + " " + row.at("compression_ratio")].push_back(exhaust);
    }
    ASSERT_EQ(lean.size(), 4u);
    for (const auto& [point, exhaust] : lean) {
      ASSERT_EQ(exhaust.size(), 3u) << point;
      EXPECT_GT(exhaust[0], exhaust[1]) << point;
      EXPECT_GT(exhaust[1], exhaust[2]) << point;
    }
  }
}

// The rows nest fuel, then the inputs in their order (each through its
// values as given), then phi, then the products.
TEST(SweepStudy, RowsNestInAFixedOrder) {
  const struct {
    std::vector<std::string> args;
    // The columns in nesting order, each with its values in order.
    std::vector<std::pair<const char*, std::vector<const char*>>> nesting;
  } cases[] = {
      {{"--fuel", "PETROL,METHANE", "--phi", "0.9,1.1", "--pressure", "1,2", "--dissociation", "no"},
       {{"fuel", {"PETROL", "METHANE"}}, {"P1_bar", {"1", "2"}}, {"phi", {"0.9", "1.1"}}, {"dissociation", {"no"}}}},
      // Options in any order; values as given, not sorted.
      {{"--index", "1.3,1.25", "--phi", "1", "--compression-ratio", "8,6", "--fuel", "OCTANE", "--temperature",
        "300,350"},
       {{"fuel", {"OCTANE"}},
        {"T1_K", {"300", "350"}},
        {"compression_ratio", {"8", "6"}},
        {"index", {"1.3", "1.25"}},
        {"phi", {"1"}},
        {"dissociation", {"no", "yes"}}}},
      {{"--fuel", "PETROL", "--pressure", "0.5:2.5:0.5", "--temperature", "300,400", "--phi", "0.8:1.2:0.2",
        "--dissociation", "yes", "--mode", "pressure"},
       {{"P1_bar", {"0.5", "1", "1.5", "2", "2.5"}},
        {"T1_K", {"300", "400"}},
        {"phi", {"0.8", "1", "1.2"}},
        {"dissociation", {"yes"}}}},
      // A too-rich ratio keeps its place.
      {{"--fuel", "METHANE", "--compression-ratio", "6,7", "--phi", "4.5,1"},
       {{"compression_ratio", {"6", "7"}}, {"phi", {"4.5", "1"}}, {"dissociation", {"no", "yes"}}}},
  };
  WorkDir dir;
  for (const auto& c : cases) {
    std::string name;
    for (const std::string& arg : c.args) name += arg + " ";
    SCOPED_TRACE(name);
    const RunResult result = run(ADIABAT_SWEEP_PROGRAM, c.args, dir.path());
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::map<std::string, std::string>> rows = csvRows(result.out);
    // The expected keys: every combination, the last column fastest.
    std::vector<std::string> expected = {""};
    for (const auto& [column, values] : c.nesting) {
      std::vector<std::string> longer;
      for (const std::string& key : expected)
        for (const char* value : values) longer.push_back(key + column + "=" + value + " ");
      expected = longer;
    }
    std::vector<std::string> keys;
    for (const auto& row : rows) {
      std::string key;
      for (const auto& [column, values] : c.nesting) key += std::string(column) + "=" + row.at(column) + " ";
      keys.push_back(key);
    }
    EXPECT_EQ(keys, expected);
  }
}

// --trace-select narrows a study's traces to a single run's; without it
// every point's passes are traced, in the rows' order.
TEST(SweepStudy, TraceSelectNarrowsToTheSingleRunsTrace) {
  WorkDir dir;
  const std::vector<std::string> fixed = {"--fuel", "METHANE", "--phi", "0.9,1", "--cycle", "--dissociation", "yes",
                                          "--trace", "1"};
  auto withArgs = [&](std::vector<std::string> more) {
    std::vector<std::string> args = fixed;
    args.insert(args.end(), more.begin(), more.end());
    const RunResult result = run(ADIABAT_SWEEP_PROGRAM, args, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return result.out;
  };
  const std::string six = withArgs({"--compression-ratio", "6"});
  const std::string eight = withArgs({"--compression-ratio", "8"});
  EXPECT_NE(six, eight);
  EXPECT_EQ(withArgs({"--compression-ratio", "6,8", "--trace-select", "compression_ratio=8"}), eight);
  EXPECT_EQ(withArgs({"--compression-ratio", "6,8"}), six + "\n" + eight);
  EXPECT_EQ(withArgs({"--compression-ratio", "6,8", "--temperature", "300,350", "--trace-select",
                      "T1_K=350,compression_ratio=6"}),
            withArgs({"--compression-ratio", "6", "--temperature", "350"}));
}

}  // namespace
}  // namespace adiabat
