// The study runner: rows in the table's order, each the row its own pass
// gives (a point's later engine speeds too, which reuse the first one's crank
// path), the P-V cycles once each after their rows, and the traced rows.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <array>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "fuel/blend.h"
#include "sweep/options.h"
#include "sweep/runner.h"
#include "table/csv.h"
#include "tests/sweep_options.h"

namespace adiabat {
namespace {

using adiabat_test::parse;

std::vector<Fuel> libraryFuels(const SweepOptions& options) {
  std::vector<Fuel> fuels(options.fuels.size());
  for (std::size_t i = 0; i < fuels.size(); ++i) EXPECT_TRUE(takeSweepFuel(options.fuels[i].name, fuels[i]));
  return fuels;
}

// Keeps what the runner gives, and where each P-V cycle came: after how many rows.
struct Kept final : StudySink {
  explicit Kept(bool pv) : pv(pv) {}
  void row(SweepRow&& row, std::string_view) override { rows.push_back(std::move(row)); }
  bool takesPvCycles() const override { return pv; }
  void pvCycle(PvCycle&& cycle) override {
    cycles.push_back(std::move(cycle));
    cycle_after.push_back(rows.size());
  }
  bool pv;
  std::vector<SweepRow> rows;
  std::vector<PvCycle> cycles;
  std::vector<std::size_t> cycle_after;
};

// Every cell of a row, for comparing two rows whole.
std::string cells(const SweepRow& row, bool cycle) {
  CsvTable table;
  table.fuels = {"A", "B"};
  table.cycle = cycle;
  std::string text;
  appendCsvRow(text, row, table);
  return text;
}

// Fuel by fuel, point by point in nesting order (r, then the engine speed),
// ratio by ratio, products by products; the rows at a point's later speeds,
// one given twice among them, are the rows their own passes give.
TEST(StudyRunner, RowsInTheTablesOrderEachAsItsOwnPassGivesIt) {
  SweepOptions options;
  ASSERT_EQ(parse({"--fuel", "PETROL,METHANE", "--compression-ratio", "6,8", "--rpm", "2000,4500,2000", "--phi",
                   "0.9,1.1", "--dissociation", "all", "--cycle"},
                  options),
            "");
  std::vector<Fuel> fuels = libraryFuels(options);
  Kept kept(false);
  runStudy(options, fuels, kept);
  ASSERT_EQ(kept.rows.size(), 72u);
  EXPECT_TRUE(kept.cycles.empty());
  std::size_t i = 0;
  for (int f = 0; f < 2; ++f)
    for (double r : {6.0, 8.0})
      for (double rpm : {2000.0, 4500.0, 2000.0})
        for (double phi : {0.9, 1.1})
          for (Products products : kEveryProducts) {
            const SweepRow& row = kept.rows[i++];
            SCOPED_TRACE(testing::Message() << "row " << i);
            EXPECT_EQ(row.fuel, f);
            EXPECT_EQ(row.inputs[kInputCompressionRatio], r);
            EXPECT_EQ(row.inputs[kInputRpm], rpm);
            EXPECT_EQ(row.phi, phi);
            EXPECT_EQ(row.products, products);
            RowInputs point = row.inputs;
            RowSpec spec = options.pointSpec(f, point);
            spec.phi = phi;
            spec.products = products;
            const SweepRow alone = sweepPass(fuels[static_cast<std::size_t>(f)], spec);
            EXPECT_EQ(cells(row, true), cells(alone, true));
            if (products == Products::full) {
              EXPECT_EQ(row.rpm, rpm);
            }
          }
}

// A point's further speeds run no pass of their own, whatever its number of
// ratios (1001 here) up to what the reuse may keep: their full rows come from
// the first speed's, each the row its own pass gives.
TEST(StudyRunner, FurtherSpeedsRunNoPassAtAnyNumberOfRatios) {
  SweepOptions options;
  ASSERT_EQ(parse({"--fuel", "METHANE", "--phi", "0.5:1.5:0.001", "--rpm", "1000,2500,6000", "--dissociation", "full",
                   "--cycle", "--csv", "t.csv"},
                  options),
            "");
  std::vector<Fuel> fuels = libraryFuels(options);
  Kept kept(false);
  const StudyPasses all = runStudy(options, fuels, kept);
  EXPECT_EQ(all.passes, 1001u);
  EXPECT_EQ(all.without_no, 0u);
  ASSERT_EQ(kept.rows.size(), 3003u);
  EXPECT_TRUE(std::all_of(kept.rows.begin(), kept.rows.end(), [](const SweepRow& row) {
    return row.NO_exhaust_ppm > 0.0;
  }));  // NO at every speed, on the first speed's crank path
  for (std::size_t i = 0; i < kept.rows.size(); i += 143) {
    const SweepRow& row = kept.rows[i];
    SCOPED_TRACE(testing::Message() << "row " << i);
    EXPECT_EQ(row.rpm, (std::array<double, 3>{1000.0, 2500.0, 6000.0}[i / 1001]));
    RowSpec spec = options.pointSpec(0, row.inputs);
    spec.phi = row.phi;
    spec.products = Products::full;
    EXPECT_EQ(cells(row, true), cells(sweepPass(fuels[0], spec), true));
  }
  // What is kept bounded: the first ratios keep their rows, the next NO's
  // cells only (their rows run again without a crank path), the ratios
  // beyond run their own passes at the further speeds; the same rows.
  const std::size_t row = SpeedPlan::rowBytes(3), cell = SpeedPlan::cellBytes(3);
  struct Case {
    std::size_t rows, cells;  // ratios each tier holds
    std::size_t passes, without_no;
  } cases[] = {
      {600, 0, 1001 + 2 * 401, 0},
      {200, 300, 1001 + 2 * 801, 2 * 300},
      {0, 1001, 3003, 2002},
      {0, 0, 3003, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " ratios of rows, " << c.cells << " of cells");
    Kept bounded(false);
    const StudyPasses passes = runStudy(options, fuels, bounded, {c.rows * row, c.cells * cell});
    EXPECT_EQ(passes.passes, c.passes);
    EXPECT_EQ(passes.without_no, c.without_no);
    ASSERT_EQ(bounded.rows.size(), kept.rows.size());
    for (std::size_t i = 0; i < kept.rows.size(); ++i)
      EXPECT_EQ(cells(bounded.rows[i], true), cells(kept.rows[i], true)) << i;
  }
}

// Each cycle the P-V diagram draws comes once per fuel, point, ratio and
// products, right after its row, and only to a sink that takes them.
TEST(StudyRunner, PvCyclesOnceEachAfterTheirRows) {
  SweepOptions options;
  ASSERT_EQ(parse({"--fuel", "PETROL,METHANE", "--phi", "0.9,1,0.9,1.2", "--pv-phi", "0.9,1", "--pv", "p.svg"},
                  options),
            "");
  std::vector<Fuel> fuels = libraryFuels(options);
  Kept kept(true);
  runStudy(options, fuels, kept);
  ASSERT_EQ(kept.rows.size(), 16u);
  ASSERT_EQ(kept.cycles.size(), 8u);  // two fuels, two ratios, two products
  std::set<std::tuple<int, double, Products>> seen;
  for (std::size_t c = 0; c < kept.cycles.size(); ++c) {
    const PvCycle& cycle = kept.cycles[c];
    EXPECT_TRUE(seen.insert({cycle.fuel_index, cycle.phi, cycle.products}).second) << c;
    const SweepRow& row = kept.rows[kept.cycle_after[c] - 1];
    EXPECT_EQ(row.fuel, cycle.fuel_index);
    EXPECT_EQ(row.phi, cycle.phi);
    EXPECT_EQ(row.products, cycle.products);
    EXPECT_EQ(std::memcmp(row.inputs.data(), cycle.inputs.data(), sizeof row.inputs), 0);  // NaN for the expansion index
    EXPECT_EQ(cycle.fuel, fuels[static_cast<std::size_t>(row.fuel)].name);
    EXPECT_FALSE(cycle.expansion.empty());
  }
  Kept rows_only(false);
  runStudy(options, fuels, rows_only);
  EXPECT_EQ(rows_only.rows.size(), 16u);
  EXPECT_TRUE(rows_only.cycles.empty());
}

// The same rows, P-V cycles and passes on any number of threads: every
// product model, NO at several speeds (what the first speed keeps bounded
// to a few ratios of each tier), several points of few ratios.
TEST(StudyRunner, TheSameRowsOnAnyNumberOfThreads) {
  SweepOptions options;
  ASSERT_EQ(parse({"--fuel", "PETROL,METHANE", "--compression-ratio", "6,8", "--rpm", "2000,4500,3000", "--phi",
                   "0.7:1.3:0.02", "--dissociation", "all", "--cycle", "--pv", "p.svg", "--pv-phi", "0.9,1.1",
                   "--pv-select", "compression_ratio=6,compression_ratio=8,rpm=2000,rpm=4500,rpm=3000"},
                  options),
            "");
  const std::vector<Fuel> fuels = libraryFuels(options);
  const SpeedReuseBytes bytes{12 * SpeedPlan::rowBytes(3), 9 * SpeedPlan::cellBytes(3)};
  std::string one_thread;
  StudyPasses one_passes;
  for (const char* jobs : {"1", "2", "3", "8", "32"}) {
    SCOPED_TRACE(jobs);
    ASSERT_EQ(parse({"--jobs", jobs}, options), "");
    Kept kept(true);
    const StudyPasses passes = runStudy(options, fuels, kept, bytes);
    std::string all;
    for (std::size_t i = 0, c = 0; i < kept.rows.size(); ++i) {
      all += cells(kept.rows[i], true);
      for (; c < kept.cycles.size() && kept.cycle_after[c] == i + 1; ++c)
        all += "cycle " + std::to_string(kept.cycles[c].expansion.size()) + " " +
               std::to_string(kept.cycles[c].expansion.back().P) + "\n";
    }
    ASSERT_EQ(kept.rows.size(), 2u * 2 * 3 * 31 * 3);
    EXPECT_EQ(kept.cycles.size(), 2u * 2 * 3 * 2 * 3);
    if (one_thread.empty()) {
      one_thread = all;
      one_passes = passes;
      EXPECT_GT(passes.without_no, 0u);
    }
    EXPECT_EQ(all, one_thread);
    EXPECT_EQ(passes.passes, one_passes.passes);
    EXPECT_EQ(passes.without_no, one_passes.without_no);
  }
}

// A sink whose row text fails at some rows (on the study's threads): the
// rows before the first of them in the table's order are handed on, then
// its failure ends the study, however many threads and whichever fails
// first in time.
struct FailingText final : StudySink {
  explicit FailingText(std::vector<std::size_t> failing) : failing(std::move(failing)) {}
  void rowText(const SweepRow& row, std::string& text) const override {
    const std::size_t index = static_cast<std::size_t>(std::lround((row.phi - 0.5) / 0.001));
    for (std::size_t at : failing)
      if (index == at) throw std::runtime_error("row " + std::to_string(at));
    text += "x";
  }
  void row(SweepRow&& row, std::string_view text) override {
    EXPECT_EQ(text, "x");
    rows.push_back(std::move(row));
  }
  std::vector<std::size_t> failing;
  std::vector<SweepRow> rows;
};

TEST(StudyRunner, TheFirstFailingRowInTheTablesOrderEndsTheStudy) {
  for (const char* jobs : {"1", "2", "8", "32"}) {
    SCOPED_TRACE(jobs);
    SweepOptions options;
    ASSERT_EQ(parse({"--fuel", "METHANE", "--phi", "0.5:1.5:0.001", "--dissociation", "yes", "--jobs", jobs}, options),
              "");
    const std::vector<Fuel> fuels = libraryFuels(options);
    // The later one is cheaper to reach on another thread.
    FailingText sink({731, 9});
    try {
      runStudy(options, fuels, sink);
      ADD_FAILURE() << "the study ended well";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "row 9");
    }
    EXPECT_EQ(sink.rows.size(), 9u);
  }
}

// A sink that fails in the table's order (a write that fails) ends the
// study there, the threads still running let finish.
TEST(StudyRunner, ASinkThatFailsEndsTheStudy) {
  struct Failing final : StudySink {
    void row(SweepRow&&, std::string_view) override {
      if (++rows == 1000) throw std::runtime_error("write failed");
    }
    std::size_t rows = 0;
  };
  for (const char* jobs : {"1", "4", "32"}) {
    SCOPED_TRACE(jobs);
    SweepOptions options;
    ASSERT_EQ(parse({"--fuel", "METHANE", "--phi", "0.5:1.5:0.00001", "--dissociation", "all", "--cycle", "--jobs",
                     jobs},
                    options),
              "");
    const std::vector<Fuel> fuels = libraryFuels(options);
    Failing sink;
    EXPECT_THROW(runStudy(options, fuels, sink), std::runtime_error);
    EXPECT_EQ(sink.rows, 1000u);
  }
}

// The traced rows: the traced ratio at the selected points, every products run.
TEST(StudyRunner, TracedRowsAtTheSelectedPoints) {
  SweepOptions options;
  ASSERT_EQ(parse({"--fuel", "PETROL,METHANE", "--compression-ratio", "6,8,10", "--phi", "0.8:1.2:0.1", "--trace",
                   "1.1", "--trace-select", "compression_ratio=8", "--csv", "t.csv"},
                  options),
            "");
  std::vector<std::tuple<int, double, double, Products>> traced;
  forEachTracedRow(options, 2, [&](const RowSpec& spec) {
    traced.emplace_back(spec.fuel, spec.inputs[kInputCompressionRatio], spec.phi, spec.products);
    EXPECT_EQ(spec.conditions.compression_ratio, 8.0);
  });
  const std::vector<std::tuple<int, double, double, Products>> expected = {{0, 8.0, 1.1, Products::complete},
                                                                           {0, 8.0, 1.1, Products::six},
                                                                           {1, 8.0, 1.1, Products::complete},
                                                                           {1, 8.0, 1.1, Products::six}};
  EXPECT_EQ(traced, expected);
  SweepOptions untraced;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1"}, untraced), "");
  forEachTracedRow(untraced, 1, [](const RowSpec&) { ADD_FAILURE() << "a row traced without --trace"; });
}

}  // namespace
}  // namespace adiabat
