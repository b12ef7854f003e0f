// The sweep's rows of the engine cycle: --cycle's kinds and the burn's
// inputs as study inputs, their refusals, the rows' nesting, their cells
// beside the ideal cycle's, the limit where the engine cycle is the ideal
// one as the table shows it, MBT, the crank-angle table, the P-V cycles and
// the trace. The cycle's own physics over a grid: engine_cycle_test.cpp.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cylinder/ode.h"
#include "fuel/blend.h"
#include "sweep/engine_pass.h"
#include "sweep/options.h"
#include "sweep/runner.h"
#include "table/crank_csv.h"
#include "table/csv.h"
#include "tests/csv_read.h"
#include "tests/sweep_options.h"
#include "text/numbers.h"
#include "trace/trace.h"

namespace adiabat {
namespace {

using adiabat_test::firstSpec;
using adiabat_test::parse;
using adiabat_test::valuesOf;

// The options of `args` after --fuel PETROL --phi 1, which must be taken.
SweepOptions taken(std::vector<const char*> args) {
  args.insert(args.begin(), {"--fuel", "PETROL", "--phi", "1"});
  SweepOptions options;
  EXPECT_EQ(parse(args, options), "");
  return options;
}

TEST(EngineOptions, TheCycleTakesItsKindsAloneOrInAList) {
  struct Case {
    std::vector<const char*> args;
    bool on;
    std::vector<double> cycles;
  } cases[] = {
      {{}, false, {kIdealCycle}},
      {{"--cycle"}, true, {kIdealCycle}},
      {{"--cycle", "--csv", "t.csv"}, true, {kIdealCycle}},  // a next option is no value
      {{"--cycle", "ideal"}, true, {kIdealCycle}},
      {{"--cycle", "engine"}, true, {kEngineCycle}},
      {{"--cycle=ideal,engine"}, true, {kIdealCycle, kEngineCycle}},
      {{"--cycle", "engine,ideal"}, true, {kEngineCycle, kIdealCycle}},
      {{"--cycle", "engine", "--cycle"}, true, {kIdealCycle}},  // the last one counts
      // An option that implies the cycle keeps its kinds.
      {{"--cycle", "ideal,engine", "--frozen"}, true, {kIdealCycle, kEngineCycle}},
      {{"--expansion-index", "1.3", "--cycle", "ideal,engine"}, true, {kIdealCycle, kEngineCycle}},
  };
  for (const Case& c : cases) {
    const SweepOptions options = taken(c.args);
    EXPECT_EQ(options.cycle.on, c.on) << c.args.size();
    EXPECT_EQ(valuesOf(options.inputs[kInputCycle]), c.cycles) << c.args.size();
    EXPECT_EQ(options.engineRows(), c.on && c.cycles.back() + c.cycles.front() > 0.0);
  }
}

TEST(EngineOptions, TheBurnsInputsReachTheRowsSpec) {
  const SweepOptions options =
      taken({"--cycle", "engine", "--burn-start", "-22.5", "--burn-duration", "0", "--wiebe-a", "6.9", "--wiebe-m",
             "1", "--heat-transfer", "none", "--wall-temperature", "400", "--octane", "88", "--rpm", "4500"});
  const RowSpec spec = firstSpec(options);
  EXPECT_TRUE(spec.cycle.on && spec.cycle.engine_cycle);
  const EngineBurn& burn = spec.cycle.burn;
  EXPECT_FALSE(burn.mbt);
  EXPECT_EQ(burn.start, -22.5);
  EXPECT_EQ(burn.duration, 0.0);
  EXPECT_EQ(burn.wiebe_a, 6.9);
  EXPECT_EQ(burn.wiebe_m, 1.0);
  EXPECT_FALSE(burn.woschni);
  EXPECT_EQ(burn.wall_temperature, 400.0);
  EXPECT_EQ(burn.octane, 88.0);
  const cylinder::Settings s = engineSettings(spec, 330.0, 2.0, 5e9);
  EXPECT_EQ(s.burn_start, -22.5);
  EXPECT_EQ(s.rpm, 4500.0);
  EXPECT_EQ(s.bore, 0.086);  // mm to m
  EXPECT_EQ(s.rod, 0.145);
  EXPECT_EQ(s.compression_ratio, 5.0);
  EXPECT_FALSE(s.woschni);
  EXPECT_EQ(s.T1, 330.0);
  EXPECT_EQ(s.V1, 2.0);
  EXPECT_EQ(s.fuel_energy, 5e9);
  // The presets are the cycle's own, and each input's preset its column's.
  const SweepOptions presets = taken({"--cycle", "engine"});
  const RowSpec preset = firstSpec(presets);
  const cylinder::Settings own;
  const cylinder::Settings from = engineSettings(preset, 1.0, 1.0, 1.0);
  EXPECT_EQ(from.burn_start, own.burn_start);
  EXPECT_EQ(from.burn_duration, own.burn_duration);
  EXPECT_EQ(from.wiebe_a, own.wiebe_a);
  EXPECT_EQ(from.wiebe_m, own.wiebe_m);
  EXPECT_EQ(from.woschni, own.woschni);
  EXPECT_EQ(from.wall_temperature, own.wall_temperature);
  EXPECT_EQ(from.octane, own.octane);
  for (int i = kInputBurnStart; i <= kInputOctane; ++i)
    EXPECT_EQ(preset.inputs[i], studyInputs()[i].preset) << studyInputs()[i].name;
  // mbt, alone or among starts.
  const SweepOptions mbt = taken({"--cycle", "engine", "--burn-start", "-30,mbt"});
  EXPECT_EQ(valuesOf(mbt.inputs[kInputBurnStart]), (std::vector<double>{-30.0, kMbtStart}));
  RowInputs point = mbt.pointSpec(0, firstSpec(mbt).inputs).inputs;
  point[kInputBurnStart] = kMbtStart;
  EXPECT_TRUE(mbt.pointSpec(0, point).cycle.burn.mbt);
}

TEST(EngineOptions, Refused) {
  struct Case {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"--cycle", "foo"}, "--cycle 'foo': expected ideal or engine, or a comma list of them"},
      {{"--cycle=ideal,Engine"}, "--cycle 'ideal,Engine': 'Engine' in the list: expected ideal or engine"},
      {{"--cycle="}, "--cycle '': expected ideal or engine, or a comma list of them"},
      {{"--cycle", "ideal:engine:1"}, "--cycle 'ideal:engine:1': expected ideal or engine, or a comma list of them"},
      // The ideal cycle's options with engine rows alone.
      {{"--cycle", "engine", "--mode", "pressure"},
       "--mode pressure applies to the ideal cycle's rows only, and --cycle engine gives none: --cycle ideal,engine "
       "gives both"},
      {{"--frozen", "--cycle", "engine"},
       "--frozen applies to the ideal cycle's rows only, and --cycle engine gives none: --cycle ideal,engine gives "
       "both"},
      {{"--cycle", "engine", "--expansion-index", "1.3"},
       "--expansion-index applies to the ideal cycle's rows only, and --cycle engine gives none: --cycle "
       "ideal,engine gives both"},
      {{"--cycle", "engine", "--ts", "t.svg"},
       "--ts applies to the ideal cycle's rows only, and --cycle engine gives none: --cycle ideal,engine gives both"},
      // The engine cycle's inputs and output without its rows.
      {{"--burn-start", "-20"}, "--burn-start needs --cycle engine: only the engine cycle's rows take it"},
      {{"--cycle", "--octane", "90"}, "--octane needs --cycle engine: only the engine cycle's rows take it"},
      {{"--cycle", "ideal", "--heat-transfer", "none"},
       "--heat-transfer needs --cycle engine: only the engine cycle's rows take it"},
      {{"--cycle", "--crank", "c.csv"}, "--crank needs --cycle engine: its steps are the engine cycle's"},
      {{"--cycle", "engine", "--crank-select", "phi=1"}, "--crank-select needs --crank"},
      {{"--cycle", "ideal,engine", "--crank", "c.csv", "--crank-select", "cycle=ideal"},
       "--crank-select: the crank-angle output holds the engine cycle's rows only"},
      {{"--cycle", "engine", "--crank", "c.csv", "--crank-select", "burn_start_deg=-20"},
       "--crank-select: burn_start_deg=-20 is not one of the study's values"},
      {{"--cycle", "engine", "--crank", "c.csv", "--crank-select", "lambda=1"},
       "--crank-select: lambda is not the ratio of this run: it gives --phi, so the ratio is phi"},
      {{"--cycle", "engine", "--crank", "c.csv", "--crank-select", "cycle=Engine"},
       "--crank-select 'cycle=Engine': 'Engine' is not ideal or engine"},
      {{"--cycle", "engine", "--crank", "-"},
       "only one output can go to standard output, and the table goes there without --csv FILE"},
      {{"--cycle", "engine", "--crank", ""}, "--crank '': empty path"},
      // Values.
      {{"--cycle", "engine", "--burn-start", "180"},
       "--burn-start '180': outside -180 to 180 (both excluded): the burn starts in the closed cycle, degrees after "
       "top dead centre"},
      {{"--cycle", "engine", "--burn-start", "-30,-180"},
       "--burn-start '-30,-180': -180: outside -180 to 180 (both excluded): the burn starts in the closed cycle, "
       "degrees after top dead centre"},
      {{"--cycle", "engine", "--burn-start", "mbt:0:5"}, "--burn-start 'mbt:0:5': a range is FROM:TO:STEP, three numbers"},
      {{"--cycle", "engine", "--burn-start", "MBT"}, "--burn-start 'MBT': not a number"},
      {{"--cycle", "engine", "--burn-duration", "-1"},
       "--burn-duration '-1': below 0: a burn lasts 0 degrees or more (0: the charge burns at once)"},
      {{"--cycle", "engine", "--wiebe-a", "0"}, "--wiebe-a '0': must be > 0"},
      {{"--cycle", "engine", "--wiebe-m", "-1"}, "--wiebe-m '-1': must be above -1: the Wiebe exponent m + 1 is above 0"},
      {{"--cycle", "engine", "--heat-transfer", "Woschni"},
       "--heat-transfer 'Woschni': expected woschni or none, or a comma list of them"},
      {{"--cycle", "engine", "--wall-temperature", "50"},
       "--wall-temperature '50': outside 100 to 2000: temperatures are in K"},
      {{"--cycle", "engine", "--octane", "-95"}, "--octane '-95': must be > 0"},
      // Words have no place on an axis.
      {{"--cycle", "ideal,engine", "--svg", "p.svg", "--x", "cycle"},
       "--x cycle: ideal has no place on an axis; without --x the cycle's values are series"},
      {{"--cycle", "engine", "--burn-start", "-20,mbt", "--svg", "p.svg", "--x", "burn_start_deg"},
       "--x burn_start_deg: mbt has no place on an axis; without --x the burn_start_deg's values are series"},
      // Several speeds without rows that depend on them, as before.
      {{"--cycle", "--rpm", "1500,3000"},
       "--rpm: several speeds need full rows with an isentropic shifting --cycle (--dissociation full or all, "
       "--cycle, neither --frozen nor --expansion-index)"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> args = {"--fuel", "PETROL", "--phi", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SweepOptions options;
    EXPECT_EQ(parse(args, options), c.message);
  }
  // Engine rows depend on the speed, at any products; the P-V diagram and
  // the plot by crank angle draw them.
  for (const char* products : {"no", "yes", "full"})
    taken({"--cycle", "engine", "--rpm", "1500,3000", "--dissociation", products});
  taken({"--cycle", "engine", "--pv", "p.svg", "--crank-plot", "c.svg"});
}

// The cycle nests after the exhaust pressure and before the burn's inputs,
// the engine speed last before the ratio; every row takes every input.
TEST(EngineRows, NestInTheStudysOrder) {
  const SweepOptions options = taken({"--cycle", "ideal,engine", "--burn-start", "-20,mbt", "--rpm", "2000,4000",
                                      "--compression-ratio", "8,10"});
  std::vector<std::vector<double>> points;
  forEachPoint(options, 1, [&](const RowSpec& spec) {
    points.push_back({spec.conditions.compression_ratio, spec.cycle.engine_cycle ? 1.0 : 0.0,
                      spec.cycle.burn.mbt ? kMbtStart : spec.cycle.burn.start, spec.cycle.engine.rpm});
  });
  std::vector<std::vector<double>> expected;
  for (double r : {8.0, 10.0})
    for (double cycle : {0.0, 1.0})
      for (double start : {-20.0, kMbtStart})
        for (double rpm : {2000.0, 4000.0}) expected.push_back({r, cycle, start, rpm});
  EXPECT_EQ(points, expected);
  EXPECT_EQ(options.rows(), 16.0 * 2.0);  // the products no and yes
}

// The table of a study with engine rows: the engine columns in their places,
// and a table without them as it always was.
TEST(EngineRows, TheTableHasTheEngineColumnsOnlyWithEngineRows) {
  CsvTable table;
  table.fuels = {"PETROL"};
  table.cycle = true;
  const std::string without = sweepCsvHeader(table);
  EXPECT_EQ(without.find(",cycle,"), std::string::npos);
  EXPECT_EQ(without.find("knock"), std::string::npos);
  table.engine = true;
  const std::string with = sweepCsvHeader(table);
  EXPECT_NE(with.find(",mode,cycle,burn_start_deg,burn_duration_deg,wiebe_a,wiebe_m,heat_transfer,"
                      "wall_temperature_K,octane,phi,"),
            std::string::npos);
  EXPECT_NE(with.find(",efficiency_relative,heat_loss_fraction,P_max_bar,theta_P_max_deg,CA10_deg,CA50_deg,"
                      "CA90_deg,T_burned_max_K,unburned_fraction,knock_deg,knock_integral,NO_ppm,"),
            std::string::npos);
  // Without the engine's columns, the header's columns are the others in order.
  std::string rest = with;
  for (const char* name : {"cycle", "burn_start_deg", "burn_duration_deg", "wiebe_a", "wiebe_m", "heat_transfer",
                           "wall_temperature_K", "octane", "heat_loss_fraction", "P_max_bar", "theta_P_max_deg",
                           "CA10_deg", "CA50_deg", "CA90_deg", "T_burned_max_K", "unburned_fraction", "knock_deg",
                           "knock_integral"})
    rest.erase(rest.find(std::string(",") + name + ","), std::string(name).size() + 1);
  EXPECT_EQ(rest, without);
}

// A too rich engine row holds its inputs and its cycle, no figure.
TEST(EngineRows, ATooRichOneHoldsItsInputsOnly) {
  Fuel fuel;
  ASSERT_TRUE(takeSweepFuel("METHANE", fuel));
  SweepCycle cycle;
  cycle.on = cycle.engine_cycle = true;
  cycle.burn.start = -25.0;
  const SweepRow row = sweepPass(fuel, rowSpec(CycleInputs{}, 4.5, Products::full, cycle));
  ASSERT_TRUE(row.too_rich);
  CsvTable table;
  table.fuels = {"METHANE"};
  table.cycle = table.engine = true;
  const adiabat_test::CsvRead csv(sweepCsvHeader(table) + [&] {
    std::string text;
    appendCsvRow(text, row, table);
    return text;
  }());
  EXPECT_EQ(csv.cell(0, "cycle"), "engine");
  EXPECT_EQ(csv.cell(0, "index"), "");
  EXPECT_EQ(csv.cell(0, "mode"), "");
  EXPECT_EQ(csv.cell(0, "burn_start_deg"), "-25");
  EXPECT_EQ(csv.cell(0, "heat_transfer"), "woschni");
  EXPECT_EQ(csv.cell(0, "T2_K"), "");
  EXPECT_EQ(csv.cell(0, "T4_K"), "");
  EXPECT_EQ(csv.cell(0, "CA50_deg"), "");
  EXPECT_EQ(csv.cell(0, "valid"), "false");
}

// ---- Rows computed: they need the integrator ------------------------------------------

#define NEEDS_THE_INTEGRATOR() \
  if (!cylinder::odeAvailable()) GTEST_SKIP() << "built without SUNDIALS' CVODE"

Fuel sweepFuel(const char* name) {
  Fuel fuel;
  EXPECT_TRUE(takeSweepFuel(name, fuel)) << name;
  return fuel;
}

CycleInputs pointAt(double compression_ratio, double T1) {
  CycleInputs inputs;
  inputs.P1 = 1e5;
  inputs.T1 = T1;
  inputs.compression_ratio = compression_ratio;
  inputs.isentropic_compression = true;
  return inputs;
}

SweepCycle engineCycle(double start, double duration, bool woschni) {
  SweepCycle cycle;
  cycle.on = cycle.engine_cycle = true;
  cycle.burn.start = start;
  cycle.burn.duration = duration;
  cycle.burn.woschni = woschni;
  return cycle;
}

double relative(double a, double b) { return std::fabs(a - b) / std::fabs(b); }

// The engine cycle that burns the charge at once at top dead centre and loses
// no heat is the ideal cycle with the charge's own isentropic compression:
// T4, P4, the efficiency and the IMEP within 1e-6, exhaust NO within 1e-3, on
// every product model, lean and rich. On the no and yes rows the ideal pass
// is the dialogue's: its Newton's method stops within 0.1 K of T3 (METHANE at
// phi 0.8 keeps 6.6e-5 of the charge's energy, 0.02 K), and the six-species
// equilibrium's energy and entropy are not one potential to the last digits
// (dU - T dS reaches about 1e-4 of dU along T at 2800 K), so there the engine
// cycle, burned to its energy, is within 1e-4 of the ideal one.
TEST(EngineRows, BurnedAtOnceWithoutLossTheyAreTheIdealCycle) {
  NEEDS_THE_INTEGRATOR();
  SweepCycle ideal;
  ideal.on = true;
  const SweepCycle engine = engineCycle(0.0, 0.0, false);
  for (const char* name : {"PETROL", "METHANE", "ETHANOL"})
    for (double phi : {0.8, 1.2})
      for (Products products : kEveryProducts) {
        SCOPED_TRACE(std::string(name) + " phi " + std::to_string(phi) + " " + productsWord(products));
        const Fuel fuel = sweepFuel(name);
        const SweepRow a = sweepPass(fuel, rowSpec(pointAt(9.0, 330.0), phi, products, ideal));
        const SweepRow b = sweepPass(fuel, rowSpec(pointAt(9.0, 330.0), phi, products, engine));
        ASSERT_TRUE(a.valid && b.valid) << b.notes;
        const double within = products == Products::full ? 1e-6 : 1e-4;
        EXPECT_LT(relative(b.T4, a.T4), within);
        EXPECT_LT(relative(b.P4_bar, a.P4_bar), within);
        EXPECT_LT(relative(b.efficiency, a.efficiency), within);
        EXPECT_LT(relative(b.imep_bar, a.imep_bar), within);
        if (products == Products::full) {
          EXPECT_LT(relative(b.NO_exhaust_ppm, a.NO_exhaust_ppm), 1e-3);
        } else {
          EXPECT_TRUE(std::isnan(b.NO_exhaust_ppm));
        }
        EXPECT_EQ(b.CA50, 0.0);
        EXPECT_EQ(b.heat_loss_fraction, 0.0);
        EXPECT_EQ(b.unburned_fraction, 0.0);
        EXPECT_EQ(b.burn_start, 0.0);
        EXPECT_EQ(b.rpm, 3000.0);
      }
}

// --burn-start mbt finds the start of the most gross IMEP: no start 1 degree
// either side gives more, the row shows it and says so.
TEST(EngineRows, MbtFindsTheStartOfTheMostImep) {
  NEEDS_THE_INTEGRATOR();
  for (const char* name : {"PETROL", "METHANE"}) {
    const Fuel fuel = sweepFuel(name);
    SweepCycle cycle = engineCycle(0.0, 50.0, true);
    cycle.burn.mbt = true;
    const SweepRow best = sweepPass(fuel, rowSpec(pointAt(10.0, 330.0), 1.0, Products::six, cycle));
    ASSERT_TRUE(best.valid) << best.notes;
    EXPECT_GT(best.burn_start, kMbtFrom);
    EXPECT_LT(best.burn_start, kMbtTo);
    EXPECT_EQ(best.notes, "the burn start is the one of the most gross IMEP (mbt)");
    for (double off : {-1.0, 1.0}) {
      SweepCycle at = engineCycle(best.burn_start + off, 50.0, true);
      const SweepRow near = sweepPass(fuel, rowSpec(pointAt(10.0, 330.0), 1.0, Products::six, at));
      EXPECT_LT(near.imep_bar, best.imep_bar) << name << " " << off;
    }
    // A burn so long that the most lies at the search's earliest start.
    cycle.burn.duration = 170.0;
    const SweepRow end = sweepPass(fuel, rowSpec(pointAt(10.0, 330.0), 1.0, Products::six, cycle));
    EXPECT_NEAR(end.burn_start, kMbtFrom, 0.1);
    EXPECT_EQ(end.notes,
              "the burn start of the most gross IMEP lies at an end of the search, -60 to 10 degrees: the most may lie "
              "beyond it");
  }
}

// The crank-angle table: a line per step of each chosen row, named by the
// row, its steps those of the row's own cycle.
TEST(EngineRows, TheCrankTableHoldsTheChosenRowsSteps) {
  NEEDS_THE_INTEGRATOR();
  SweepOptions options;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "0.9,1.1", "--cycle", "ideal,engine", "--dissociation", "no,full",
                   "--crank", "c.csv", "--crank-select", "phi=1.1"},
                  options),
            "");
  std::vector<Fuel> fuels(1, sweepFuel("PETROL"));
  struct Kept final : StudySink {
    void row(SweepRow&& row, std::string_view) override { rows.push_back(std::move(row)); }
    bool takesCrankSteps() const override { return true; }
    void crankSteps(const SweepRow& row, const std::vector<cylinder::CrankStep>& steps, std::string_view) override {
      cranked.push_back(rows.size());
      CsvTable table;
      table.fuels = {"PETROL"};
      appendCrankRows(text, row, steps, table);
      lines.push_back(steps.size());
    }
    std::vector<SweepRow> rows;
    std::vector<std::size_t> cranked, lines;
    std::string text;
  } kept;
  runStudy(options, fuels, kept);
  ASSERT_EQ(kept.rows.size(), 8u);
  // The engine rows at phi 1.1, no and full: the seventh and eighth rows.
  EXPECT_EQ(kept.cranked, (std::vector<std::size_t>{6, 7}));
  CsvTable table;
  table.fuels = {"PETROL"};
  const adiabat_test::CsvRead csv(crankCsvHeader(table) + kept.text);
  ASSERT_EQ(csv.rows.size(), kept.lines[0] + kept.lines[1]);
  EXPECT_GT(kept.lines[0], 140u);  // every 2 degrees, then growing, and at the nodes
  EXPECT_EQ(csv.cell(0, "theta_deg"), "-180");
  EXPECT_EQ(csv.cell(kept.lines[0] - 1, "theta_deg"), "180");
  EXPECT_EQ(csv.cell(0, "phi"), "1.1");
  EXPECT_EQ(csv.cell(0, "dissociation"), "no");
  EXPECT_EQ(csv.cell(kept.lines[0], "dissociation"), "full");
  EXPECT_EQ(csv.cell(0, "T_b_K"), "");      // nothing burned yet
  EXPECT_EQ(csv.cell(0, "NO_ppm"), "");     // no radicals on a no row
  EXPECT_NE(csv.cell(csv.rows.size() - 1, "NO_ppm"), "");
  // The last step is the row's state at +180 degrees.
  const SweepRow& full = kept.rows[7];
  EXPECT_EQ(csv.cell(csv.rows.size() - 1, "P_bar"), roundTrip(full.P4_bar));
  EXPECT_EQ(csv.cell(csv.rows.size() - 1, "NO_ppm"), roundTrip(full.NO_exhaust_ppm));
  // The rows are those a run without --crank gives.
  SweepOptions plain;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "0.9,1.1", "--cycle", "ideal,engine", "--dissociation", "no,full"},
                  plain),
            "");
  struct Rows final : StudySink {
    void row(SweepRow&& row, std::string_view) override { rows.push_back(std::move(row)); }
    std::vector<SweepRow> rows;
  } rows;
  runStudy(plain, fuels, rows);
  CsvTable both;
  both.fuels = {"PETROL"};
  both.cycle = both.engine = true;
  for (std::size_t i = 0; i < rows.rows.size(); ++i) {
    std::string a, b;
    appendCsvRow(a, rows.rows[i], both);
    appendCsvRow(b, kept.rows[i], both);
    EXPECT_EQ(a, b) << i;
  }
}

// In a study of speeds the ideal full rows reuse a point's first speed and
// the engine rows run their own passes: every row is the one its own pass
// gives, the engine rows' at their own speeds.
TEST(EngineRows, BesideIdealRowsAtSeveralSpeedsEachIsItsOwnPass) {
  NEEDS_THE_INTEGRATOR();
  SweepOptions options;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "0.9,1.1", "--cycle", "ideal,engine", "--dissociation", "full",
                   "--rpm", "1500,4500"},
                  options),
            "");
  std::vector<Fuel> fuels(1, sweepFuel("PETROL"));
  struct Rows final : StudySink {
    void row(SweepRow&& row, std::string_view) override { rows.push_back(std::move(row)); }
    std::vector<SweepRow> rows;
  } kept;
  runStudy(options, fuels, kept);
  std::vector<RowSpec> specs;
  forEachPoint(options, 1, [&](RowSpec spec) {
    for (double phi : {0.9, 1.1}) {
      setRatio(spec, phi, false);
      spec.products = Products::full;
      specs.push_back(spec);
    }
  });
  ASSERT_EQ(kept.rows.size(), specs.size());
  CsvTable table;
  table.fuels = {"PETROL"};
  table.cycle = table.engine = true;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    std::string a, b;
    appendCsvRow(a, kept.rows[i], table);
    appendCsvRow(b, sweepPass(fuels[0], specs[i]), table);
    EXPECT_EQ(a, b) << i;
  }
  // The engine rows differ between the speeds.
  EXPECT_NE(kept.rows[4].imep_bar, kept.rows[6].imep_bar);
  EXPECT_EQ(kept.rows[4].rpm, 1500.0);
  EXPECT_EQ(kept.rows[6].rpm, 4500.0);
}

// The P-V diagram's cycle of an engine row is its closed path by crank
// angle, its state 1 and V2 the ideal row's at the same point, its burn start
// and knock the row's.
TEST(EngineRows, TheirPvCyclesAreTheirPathsByCrankAngle) {
  NEEDS_THE_INTEGRATOR();
  SweepOptions options;
  ASSERT_EQ(parse({"--fuel", "PETROL", "--phi", "1", "--cycle", "ideal,engine", "--dissociation", "full",
                   "--compression-ratio", "10", "--temperature", "330", "--pv", "p.svg"},
                  options),
            "");
  std::vector<Fuel> fuels(1, sweepFuel("PETROL"));
  struct Kept final : StudySink {
    void row(SweepRow&& row, std::string_view) override { rows.push_back(std::move(row)); }
    bool takesPvCycles() const override { return true; }
    void pvCycle(PvCycle&& cycle) override { cycles.push_back(std::move(cycle)); }
    std::vector<SweepRow> rows;
    std::vector<PvCycle> cycles;
  } kept;
  runStudy(options, fuels, kept);
  ASSERT_EQ(kept.cycles.size(), 2u);
  const PvCycle& ideal = kept.cycles[0];
  const PvCycle& engine = kept.cycles[1];
  const SweepRow& row = kept.rows[1];
  ASSERT_TRUE(engine.engine && engine.valid && !ideal.engine);
  EXPECT_EQ(engine.V1, ideal.V1);
  EXPECT_EQ(engine.V1 / engine.V2, 10.0);
  EXPECT_EQ(engine.P1, ideal.P1);
  EXPECT_EQ(engine.T1, ideal.T1);
  EXPECT_EQ(engine.heat, ideal.heat);
  EXPECT_EQ(engine.burn_start, -15.0);
  EXPECT_EQ(engine.knock_deg, row.knock_deg);
  ASSERT_GT(engine.engine_path.size(), 140u);
  EXPECT_EQ(engine.engine_path.front().theta, -180.0);
  EXPECT_EQ(engine.engine_path.back().theta, 180.0);
  EXPECT_EQ(displayBar(engine.engine_path.back().P), row.P4_bar);
  // The cylinder's volume at bottom dead centre is r times its clearance.
  std::size_t tdc = 0;
  while (engine.engine_path[tdc].theta < 0.0) ++tdc;
  ASSERT_EQ(engine.engine_path[tdc].theta, 0.0);
  const double V_d = engine.engine_path.front().V - engine.engine_path[tdc].V;
  EXPECT_NEAR(engine.engine_path.front().V / engine.engine_path[tdc].V, 10.0, 1e-12);
  EXPECT_NEAR(V_d, 3.14159265358979323846 / 4.0 * 0.086 * 0.086 * 0.086, 1e-15);
  EXPECT_TRUE(engine.expansion.empty() && engine.ts.empty());
}

// The trace of an engine row is the table's own row, watched.
TEST(EngineRows, TheTraceIsTheRowsOwnPass) {
  NEEDS_THE_INTEGRATOR();
  const Fuel fuel = sweepFuel("PETROL");
  const RowSpec spec = rowSpec(pointAt(10.0, 330.0), 1.0, Products::full, engineCycle(-15.0, 50.0, true));
  SweepRow traced;
  const std::string text = tracePass(fuel, spec, &traced);
  const SweepRow row = sweepPass(fuel, spec);
  CsvTable table;
  table.fuels = {"PETROL"};
  table.cycle = table.engine = true;
  std::string a, b;
  appendCsvRow(a, row, table);
  appendCsvRow(b, traced, table);
  EXPECT_EQ(a, b);
  for (const char* line : {"Trace of one engine cycle: PETROL, phi = 1, the full equilibrium (full)\n",
                           "  theta = -180 deg (bottom dead centre, the intake closed)",
                           "  theta = -15 deg (the burn's start)", "(the step nearest CA50 = ",
                           "  theta = 0 deg (top dead centre)", "  theta = 180 deg (the exhaust opens)",
                           "  IMEP = W / V_d = ", "  energy balance: U(+180) - U(-180) + W + Q_lost = ",
                           "  valid: yes\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_NE(text.find("(" + roundTrip(row.imep_bar) + " bar)"), std::string::npos);
}

}  // namespace
}  // namespace adiabat
