// The operating inputs beside the study's numbers: the ratio as lambda, the
// index's isentropic, and the compression ratio of 1 (the flame alone),
// through the options, the runner and the table's cells.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuel/blend.h"
#include "plot/pv.h"
#include "sweep/options.h"
#include "sweep/runner.h"
#include "table/csv.h"
#include "tests/csv_read.h"
#include "tests/sweep_options.h"
#include "text/numbers.h"

namespace adiabat {
namespace {

using adiabat_test::CsvRead;
using adiabat_test::parse;
using adiabat_test::valuesOf;

// The study's rows as the runner gives them, and its table.
struct Study {
  std::vector<SweepRow> rows;
  std::string csv;
};

Study runOf(std::vector<const char*> args) {
  SweepOptions options;
  EXPECT_EQ(parse(args, options), "");
  std::vector<Fuel> fuels(options.fuels.size());
  for (std::size_t i = 0; i < fuels.size(); ++i) EXPECT_TRUE(takeSweepFuel(options.fuels[i].name, fuels[i]));
  struct Kept final : StudySink {
    void row(SweepRow&& row, std::string_view) override { rows.push_back(std::move(row)); }
    std::vector<SweepRow> rows;
  } kept;
  runStudy(options, fuels, kept);
  CsvTable table;
  for (const Fuel& fuel : fuels) table.fuels.push_back(fuel.label);
  table.cycle = options.cycle.on;
  table.constant_pressure = options.conditions.constant_pressure;
  Study study{kept.rows, sweepCsvHeader(table)};
  for (const SweepRow& row : study.rows) appendCsvRow(study.csv, row, table);
  return study;
}

// Every cell but those named: two tables of one study given two ways.
void expectSameBut(const CsvRead& a, const CsvRead& b, const std::vector<std::string>& but) {
  ASSERT_EQ(a.header, b.header);
  ASSERT_EQ(a.rows.size(), b.rows.size());
  for (std::size_t r = 0; r < a.rows.size(); ++r)
    for (std::size_t c = 0; c < a.header.size(); ++c)
      if (std::find(but.begin(), but.end(), a.header[c]) == but.end()) {
        EXPECT_EQ(a.rows[r][c], b.rows[r][c]) << a.header[c] << " of row " << r;
      }
}

// Each row's phi is 1 / lambda as the division gives it, and the lambda
// column the value as given; the rows follow the lambdas in their order.
// Where 1 / lambda is a decimal the --phi of it types, the row is that
// --phi row's, every cell.
TEST(Lambda, EachRowsPhiIsItsInverse) {
  const Study study = runOf({"--fuel", "PETROL", "--lambda", "0.8:1.25:0.05", "--dissociation", "all", "--cycle"});
  const std::vector<double> lambdas = {0.8, 0.85, 0.9, 0.95, 1.0, 1.05, 1.1, 1.15, 1.2, 1.25};
  ASSERT_EQ(study.rows.size(), 3 * lambdas.size());
  const CsvRead csv(study.csv);
  for (std::size_t i = 0; i < study.rows.size(); ++i) {
    const double lambda = lambdas[i / 3];
    EXPECT_EQ(study.rows[i].phi, 1.0 / lambda);
    EXPECT_EQ(study.rows[i].lambda, lambda);
    EXPECT_EQ(csv.cell(i, "lambda"), shortestText(lambda));
  }
  const CsvRead by_lambda(runOf({"--fuel", "PETROL", "--lambda", "0.8,1,1.25", "--dissociation", "all"}).csv);
  const CsvRead by_phi(runOf({"--fuel", "PETROL", "--phi", "1.25,1,0.8", "--dissociation", "all"}).csv);
  expectSameBut(by_lambda, by_phi, {});
  // Without --lambda the column is 1 / phi, as it always was.
  const CsvRead plain(runOf({"--fuel", "PETROL", "--phi", "0.9"}).csv);
  EXPECT_EQ(plain.cell(0, "lambda"), shortestText(1.0 / 0.9));
}

// The ratio is named lambda in a lambda run: --x, the selections, --trace
// and --pv-phi take lambdas.
TEST(Lambda, TheRatioIsNamedLambda) {
  SweepOptions options;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--lambda", "0.9,1.1", "--compression-ratio", "6,8", "--svg", "p.svg", "--x",
                   "lambda", "--pv", "v.svg", "--pv-select", "lambda=1.1", "--pv-phi", "0.9", "--trace", "1.1",
                   "--trace-select", "compression_ratio=8", "--csv", "t.csv"},
                  options),
            "");
  EXPECT_TRUE(options.lambda);
  EXPECT_FALSE(options.given[kInputPhi]);
  EXPECT_EQ(valuesOf(options.phis()), (std::vector<double>{0.9, 1.1}));
  EXPECT_EQ(options.x, kInputPhi);
  EXPECT_EQ(options.pv_select.values[kInputPhi], std::vector<double>{1.1});
  std::vector<RowSpec> traced;
  forEachTracedRow(options, 1, [&](const RowSpec& spec) { traced.push_back(spec); });
  ASSERT_EQ(traced.size(), 2u);
  EXPECT_EQ(traced[0].lambda, 1.1);
  EXPECT_EQ(traced[0].phi, 1.0 / 1.1);
  EXPECT_EQ(studyValueText(kInputPhi, 1.1, true), "lambda 1.1");
  EXPECT_EQ(shownInput(kInputPhi, true).axis, std::string("Relative air-fuel ratio lambda (-)"));
}

// The P-V diagram of a lambda run names its cycles by lambda, and draws an
// isentropic compression through states 1 and 2.
TEST(Lambda, PvCyclesAreNamedByLambda) {
  SweepOptions options;
  ASSERT_EQ(parse({"--fuel", "METHANE", "--lambda", "0.9,1.1", "--index", "isentropic", "--pv", "v.svg"}, options), "");
  std::vector<Fuel> fuels(1);
  ASSERT_TRUE(takeSweepFuel("METHANE", fuels[0]));
  struct Kept final : StudySink {
    void row(SweepRow&&, std::string_view) override {}
    bool takesPvCycles() const override { return true; }
    void pvCycle(PvCycle&& cycle) override { cycles.push_back(std::move(cycle)); }
    std::vector<PvCycle> cycles;
  } kept;
  runStudy(options, fuels, kept);
  ASSERT_EQ(kept.cycles.size(), 4u);
  EXPECT_EQ(kept.cycles[0].lambda, 0.9);
  EXPECT_EQ(kept.cycles[3].lambda, 1.1);
  for (const PvCycle& cycle : kept.cycles) {
    ASSERT_TRUE(cycle.valid) << cycle.notes;
    const std::vector<std::pair<double, double>> path = pvPath(cycle);
    ASSERT_FALSE(path.empty());
    // The compression's last point is state 2 (V/V2 = 1, P2 in bar as the report shows it).
    EXPECT_NEAR(path[39].first, 1.0, 1e-12);
    EXPECT_NEAR(path[39].second, displayBar(cycle.P2), 1e-12 * displayBar(cycle.P2));
  }
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* memory = open_memstream(&text, &size);
  ASSERT_EQ(writePvSvg(kept.cycles, PvPlotInfo{}, memory), 0);
  std::fclose(memory);
  const std::string svg(text, size);
  std::free(text);
  EXPECT_NE(svg.find(">lambda 0.9, without dissociation<"), std::string::npos);
  EXPECT_EQ(svg.find("phi 1.1"), std::string::npos);
}

// The index's word: a value of its own, alone or in a list, held as its
// marker; the rows show it and compress isentropically.
TEST(IsentropicIndex, IsAValueOfTheIndex) {
  SweepOptions options;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1", "--index", "1.3,isentropic,1.35"}, options), "");
  EXPECT_EQ(valuesOf(options.inputs[kInputIndex]), (std::vector<double>{1.3, kIsentropicIndex, 1.35}));
  EXPECT_EQ(inputValueText(kInputIndex, kIsentropicIndex), "isentropic");
  EXPECT_EQ(studyValueText(kInputIndex, kIsentropicIndex), "k isentropic");
  // No place on an axis: the ratio is the axis, the index a series.
  EXPECT_EQ(plotAxis(options), kInputPhi);
  SweepOptions alone;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1", "--index", "isentropic", "--cycle"}, alone), "");
  RowInputs point;
  for (int i = 0; i < kRowInputCount; ++i) point[i] = alone.inputs[i][0];
  const RowSpec spec = alone.pointSpec(0, point);
  EXPECT_TRUE(spec.conditions.isentropic_compression);
  EXPECT_TRUE(std::isnan(spec.conditions.compression_index));
  const Study study = runOf({"--fuel", "PETROL", "--phi", "1", "--index", "1.3,isentropic", "--dissociation", "all",
                             "--cycle"});
  const CsvRead csv(study.csv);
  ASSERT_EQ(csv.rows.size(), 6u);
  for (std::size_t r = 0; r < 6; ++r) EXPECT_EQ(csv.cell(r, "index"), r < 3 ? "1.3" : "isentropic");
  // The no and yes rows share the six-species state 2, the full row has its own.
  EXPECT_EQ(csv.cell(3, "T2_K"), csv.cell(4, "T2_K"));
  EXPECT_NE(csv.cell(4, "T2_K"), csv.cell(5, "T2_K"));
  EXPECT_NE(csv.cell(0, "T2_K"), csv.cell(3, "T2_K"));
  // A study of both indices holds each one's rows as alone.
  const CsvRead polytropic(runOf({"--fuel", "PETROL", "--phi", "1", "--dissociation", "all", "--cycle"}).csv);
  const CsvRead isentropic(runOf({"--fuel", "PETROL", "--phi", "1", "--index", "isentropic", "--dissociation", "all",
                                  "--cycle"}).csv);
  for (std::size_t r = 0; r < 3; ++r) {
    EXPECT_EQ(csv.rows[r], polytropic.rows[r]);
    EXPECT_EQ(csv.rows[r + 3], isentropic.rows[r]);
  }
}

// At r = 1 without the cycle, state 2 is state 1 in every model: the
// products' T3 is the flame's at P1 and T1 (constant pressure) or the
// explosion's (constant volume, P3 above P1).
TEST(RatioOne, IsTheFlameAlone) {
  for (const char* mode : {"pressure", "volume"})
    for (const char* index : {"1.3", "isentropic"}) {
      SCOPED_TRACE(std::string(mode) + " " + index);
      const Study study = runOf({"--fuel", "PROPANE", "--pressure", "2", "--temperature", "400", "--phi", "0.9",
                                 "--compression-ratio", "1", "--index", index, "--mode", mode, "--dissociation", "all"});
      for (const SweepRow& row : study.rows) {
        EXPECT_TRUE(row.valid) << row.notes;
        EXPECT_EQ(row.T2, 400.0);
        EXPECT_EQ(row.P2_bar, displayBar(2e5));
        EXPECT_GT(row.T3, 2000.0);
        if (std::string(mode) == "pressure")
          EXPECT_EQ(row.P3_bar, row.P2_bar);
        else
          EXPECT_GT(row.P3_bar, 6.0 * row.P2_bar);
      }
    }
}

// What each of them refuses, with status 2 by the program: one line.
TEST(OperatingInputs, Refused) {
  struct Case {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"--fuel", "PETROL", "--phi", "1", "--lambda", "1"},
       "--phi and --lambda give the same ratios, phi = 1 / lambda: give one of them"},
      {{"--fuel", "PETROL", "--lambda", "1", "--phi", "1:2:0.5"},
       "--phi and --lambda give the same ratios, phi = 1 / lambda: give one of them"},
      {{"--fuel", "PETROL", "--lambda", "0"}, "--lambda '0': ratios must be > 0"},
      {{"--fuel", "PETROL", "--lambda", "-1.1"}, "--lambda '-1.1': ratios must be > 0"},
      {{"--fuel", "PETROL", "--lambda", "0.9,0"}, "--lambda '0.9,0': ratios must be > 0"},
      {{"--fuel", "PETROL", "--lambda", "1e-310"},
       "--lambda '1e-310': too small: phi = 1 / lambda is beyond the largest double"},
      {{"--fuel", "PETROL", "--lambda", "inf"}, "--lambda 'inf': 'inf' is not a number"},
      {{"--fuel", "PETROL", "--lambda", "1.2x"}, "--lambda '1.2x': '1.2x' is not a number"},
      {{"--fuel", "PETROL", "--lambda", "1.2:0.8:0.1"}, "--lambda '1.2:0.8:0.1': TO must not be below FROM"},
      {{"--fuel", "PETROL", "--lambda", "1", "--trace", "0.9"}, "--trace: 0.9 is not one of the swept ratios"},
      {{"--fuel", "PETROL", "--lambda", "1", "--svg", "p.svg", "--x", "phi"},
       "--x: phi is not the ratio of this run: it gives --lambda, so the ratio is lambda"},
      {{"--fuel", "PETROL", "--phi", "1", "--svg", "p.svg", "--x", "lambda"},
       "--x: lambda is not the ratio of this run: it gives --phi, so the ratio is phi"},
      {{"--fuel", "PETROL", "--lambda", "1", "--pv", "p.svg", "--pv-select", "phi=1"},
       "--pv-select: phi is not the ratio of this run: it gives --lambda, so the ratio is lambda"},
      {{"--fuel", "PETROL", "--lambda", "1,2", "--pv", "p.svg", "--pv-select", "lambda=1.5"},
       "--pv-select: lambda=1.5 is not one of the study's values"},
      {{"--fuel", "PETROL", "--phi", "1", "--index", "Isentropic"}, "--index 'Isentropic': not a number"},
      {{"--fuel", "PETROL", "--phi", "1", "--index", "isentropic:1.4:0.1"},
       "--index 'isentropic:1.4:0.1': a range is FROM:TO:STEP, three numbers"},
      {{"--fuel", "PETROL", "--phi", "1", "--index", "1.3,isentropic,0.9"},
       "--index '1.3,isentropic,0.9': 0.9: outside 1 to 1.67: the isothermal and the monatomic limits"},
      {{"--fuel", "PETROL", "--phi", "1", "--index", "1.3,isentropic", "--svg", "p.svg", "--x", "index"},
       "--x index: isentropic has no place on an axis; without --x the index's values are series"},
      {{"--fuel", "PETROL", "--phi", "1", "--index", "1.3", "--pv", "p.svg", "--pv-select", "index=isentropic"},
       "--pv-select: index=isentropic is not one of the study's values"},
      {{"--fuel", "PETROL", "--phi", "1", "--compression-ratio", "1", "--cycle"},
       "--compression-ratio 1 has no compression stroke, so no cycle: --cycle (and --pv, --frozen and "
       "--expansion-index, which imply it) needs a ratio above 1"},
      {{"--fuel", "PETROL", "--phi", "1", "--compression-ratio", "1:8:1", "--frozen"},
       "--compression-ratio 1 has no compression stroke, so no cycle: --cycle (and --pv, --frozen and "
       "--expansion-index, which imply it) needs a ratio above 1"},
      {{"--fuel", "PETROL", "--phi", "1", "--compression-ratio", "8,1", "--pv", "p.svg"},
       "--compression-ratio 1 has no compression stroke, so no cycle: --cycle (and --pv, --frozen and "
       "--expansion-index, which imply it) needs a ratio above 1"},
      {{"--fuel", "PETROL", "--phi", "1", "--compression-ratio", "1", "--expansion-index", "1.3"},
       "--compression-ratio 1 has no compression stroke, so no cycle: --cycle (and --pv, --frozen and "
       "--expansion-index, which imply it) needs a ratio above 1"},
  };
  for (const Case& c : cases) {
    SweepOptions options;
    EXPECT_EQ(parse(c.args, options), c.message);
  }
  // And what they accept at their edges.
  for (std::vector<const char*> args : {std::vector<const char*>{"--fuel", "PETROL", "--lambda", "1e-300"},
                                        {"--fuel", "PETROL", "--lambda", "1e300"},
                                        {"--fuel", "PETROL", "--phi", "1", "--compression-ratio", "1,8"},
                                        {"--fuel", "PETROL", "--phi", "1", "--compression-ratio", "1.0000001", "--cycle"},
                                        {"--fuel", "PETROL", "--phi", "1", "--index", "isentropic", "--pv", "p.svg",
                                         "--pv-select", "index=isentropic"}}) {
    SweepOptions options;
    EXPECT_EQ(parse(args, options), "") << args.back();
  }
}

}  // namespace
}  // namespace adiabat
