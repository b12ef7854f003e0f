// The engine: the slider-crank, the crank path of the burned gas on its
// shifting isentrope, and the NO of a row along it.
#include "engine/nox.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/crank.h"
#include "engine/engine.h"
#include "equilibrium/combustion.h"
#include "equilibrium/expansion.h"
#include "model/model.h"
#include "tests/reactions.h"

namespace adiabat::engine {
namespace {

using namespace equilibrium;

// The library's PETROL and METHANE (fuel/fuel.h), molar mass 12 C + H.
FuelFormula petrol() { return {8, 17, 0, 44300, 113, {-10800, 354, single(-0.132f), single(2.12e-5f)}}; }
FuelFormula methane() { return {1, 4, 0, 50144, 16, {7780, single(41.3f), single(-0.0103f), single(1.35e-6f)}}; }
FuelFormula propane() { return {3, 8, 0, 46440, 44, {1140, 121, single(-0.0246f), 0}}; }

// A row of the cycle: 1 bar, 300 K, compressed with index 1.3, burnt at
// constant volume or pressure, its shifting isentrope to V1 and the cycle's
// work W = W34 + W23 - W12.
struct Row {
  double V1 = 0.0, V2 = 0.0, P2 = 0.0;
  Combustion burnt;
  ExpansionPath path;
  double W = 0.0;
};

Row rowOf(const FuelFormula& fuel, double phi, double r, bool constant_pressure) {
  const double T1 = 300.0, P1 = 1e5;
  Row row;
  row.V1 = chargeOf(fuel, phi, T1).n * kR * T1 / P1;
  row.V2 = row.V1 / r;
  const double T2 = T1 * std::pow(r, 0.3);
  row.P2 = P1 * std::pow(r, 1.3);
  const Charge hot = chargeOf(fuel, phi, T2);
  row.burnt = constant_pressure ? burnConstantPressure(hot, T2, row.P2) : burnConstantVolume(hot, row.V2);
  row.path = expansionPath(row.burnt.products, row.V1, gas::Composition::shifting);
  if (row.burnt.products.ok() && row.V1 > row.burnt.products.V) {
    const double W12 = (row.P2 * row.V2 - P1 * row.V1) / 0.3;
    const double W23 = constant_pressure ? row.P2 * (row.burnt.products.V - row.V2) : 0.0;
    row.W = expansionEnd(row.path).W34 + W23 - W12;
  }
  return row;
}

std::string describe(const char* fuel, double r, double phi, bool constant_pressure, double rpm = 0.0) {
  return std::string(fuel) + " CR " + std::to_string(r) + " phi " + std::to_string(phi) +
         (constant_pressure ? " constant pressure" : " constant volume") +
         (rpm > 0.0 ? " " + std::to_string(rpm) + " rpm" : "");
}

TEST(SliderCrank, TopAndBottomDeadCentreAndItsInverse) {
  const Engine engine;
  EXPECT_DOUBLE_EQ(engine.rodRatio(), 145.0 / 43.0);
  EXPECT_NEAR(engine.displacement(), 4.9955721e-4, 1e-11);  // pi/4 0.086^3 m^3
  for (double r : {6.0, 10.0, 14.0}) {
    for (double Rc : {2.5, engine.rodRatio(), 5.0}) {
      const double V2 = 5e-5;
      EXPECT_NEAR(cylinderVolume(0.0, V2, r, Rc), V2, 1e-14 * V2);
      EXPECT_NEAR(cylinderVolume(180.0, V2, r, Rc), r * V2, 1e-15 * r * V2);
      double last = V2;
      for (double theta = 5.0; theta <= 175.0; theta += 5.0) {
        const double V = cylinderVolume(theta, V2, r, Rc);
        EXPECT_GT(V, last);
        EXPECT_NEAR(crankAngleAt(V, V2, r, Rc), theta, 1e-9);
        last = V;
      }
      // Past 90 degrees by less than the crank alone would give: the rod's angularity.
      EXPECT_GT(cylinderVolume(90.0, V2, r, Rc), V2 * (1.0 + (r - 1.0) / 2.0));
    }
  }
}

// The grid runs from its start to 180 degrees, rising, with every multiple of
// 5 degrees after the start on it and steps that grow down the stroke;
// refinement 2 halves each step.
TEST(CrankGrid, EveryMultipleOfFiveDegreesToBottomDeadCentre) {
  for (double from : {0.0, 3.7, 25.0, 177.5}) {
    SCOPED_TRACE(from);
    const std::vector<double> grid = crankGrid(from);
    const std::vector<double> fine = crankGrid(from, 2);
    ASSERT_FALSE(grid.empty());
    EXPECT_GT(grid.front(), from);
    EXPECT_EQ(grid.back(), 180.0);
    EXPECT_EQ(fine.size(), 2 * grid.size());
    for (size_t i = 0; i < grid.size(); ++i) EXPECT_EQ(fine[2 * i + 1], grid[i]);
    for (double mark = 5.0 * std::floor(from / 5.0) + 5.0; mark <= 180.0; mark += 5.0)
      EXPECT_NE(std::find(grid.begin(), grid.end(), mark), grid.end()) << mark;
    double last = from, last_step = 0.0;
    for (double theta : grid) {
      EXPECT_GT(theta, last);
      EXPECT_LE(theta - last, 2.5 * (1.0 + 180.0 / 30.0));
      last_step = theta - last;
      last = theta;
    }
    EXPECT_GT(last_step, 0.0);
  }
}

// The grid and every integration step halved move the exhaust NO by less
// than 1e-4, from lean to rich, at slow and fast engines (where the
// formation and where the decomposition limits it) and from high and low
// temperatures (CR 14 and 6).
TEST(NitricOxideIntegration, HalvingTheStepChangesTheResultByLessThan1e4) {
  struct Fuel {
    const char* name;
    FuelFormula formula;
    double r;
  };
  const Fuel fuels[] = {{"petrol", petrol(), 10.0}, {"methane", methane(), 14.0}, {"methane", methane(), 6.0}};
  for (const Fuel& fuel : fuels) {
    for (bool constant_pressure : {false, true}) {
      for (double phi : {0.7, 0.8, 1.0, 1.2, 1.4}) {
        const Row row = rowOf(fuel.formula, phi, fuel.r, constant_pressure);
        ASSERT_TRUE(row.burnt.products.ok());
        const CrankPath coarse = crankPath(row.path, row.V2, Engine().rodRatio());
        const CrankPath fine = crankPath(row.path, row.V2, Engine().rodRatio(), 2);
        ASSERT_EQ(coarse.status, Status::converged);
        ASSERT_EQ(fine.status, Status::converged);
        EXPECT_GT(fine.nodes.size(), coarse.nodes.size());
        for (double rpm : {750.0, 1500.0, 3000.0, 6000.0, 10000.0}) {
          SCOPED_TRACE(describe(fuel.name, fuel.r, phi, constant_pressure, rpm));
          const double a = nitricOxideAlong(coarse, rateNodes(coarse), rpm).n_exhaust, b = nitricOxideAlong(fine, rateNodes(fine), rpm).n_exhaust;
          EXPECT_GT(b, 0.0);
          EXPECT_NEAR(a, b, 1e-4 * b);
        }
      }
    }
  }
}

// Every node of the path is on the shifting isentrope: the equilibrium at its
// T and V has state 3's entropy (within 1e-8 of T in T) and the node's
// amounts of O, OH, H and NO (within 1e-6).
TEST(CrankPath, NodesLieOnTheShiftingIsentrope) {
  for (bool constant_pressure : {false, true}) {
    for (double phi : {0.7, 1.0, 1.3}) {
      SCOPED_TRACE(describe("methane", 12.0, phi, constant_pressure));
      const Row row = rowOf(methane(), phi, 12.0, constant_pressure);
      ASSERT_TRUE(row.burnt.products.ok());
      const CrankPath path = crankPath(row.path, row.V2, Engine().rodRatio());
      ASSERT_EQ(path.status, Status::converged);
      const ElementAmounts b = elementAmounts(row.burnt.products.n);
      for (const CrankNode& node : path.nodes) {
        SCOPED_TRACE(node.theta);
        const Equilibrium gas = equilibriumTV(b, node.gas.T, node.gas.V);
        ASSERT_TRUE(gas.ok());
        EXPECT_NEAR(gas.S, row.path.S3, 1e-8 * gas.Cv);  // dS = Cv dT/T
        for (int j : {kO, kOH, kH, kNO}) EXPECT_NEAR(node.gas.n[j], gas.n[j], 1e-6 * gas.n[j]) << kSpeciesTable[j].name;
      }
    }
  }
}

// A cold stroke: the charge compressed at index 1 (isothermally) to r 1000
// burns at about 9000 bar and expands to about 400 K, where the oxygen
// beyond CO2 and H2O rests on H2, O2 and CO at 1e-16 kmol and below. State 1
// as the sweep has it (1 bar, T1, its charge amount 1 + 4.76 s and R), so
// that these are the states of its rows (METHANE from 300 K, PROPANE from
// 350 K). State 4 is on S3; every node of the crank path holds the path's
// elements (within the second order of its last Newton step), meets every
// equilibrium constant of its T and lies on S3 (its T within 1e-8 of
// itself); and the row's NO is had, without a note.
TEST(CrankPath, AColdStrokeStaysInEquilibriumOnTheIsentrope) {
  struct Case {
    const char* name;
    FuelFormula fuel;
    double T1;
  };
  const Case cases[] = {{"methane", methane(), 300.0}, {"propane", propane(), 350.0}};
  const double r = 1000.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double V1 = (1.0 + c.fuel.stoichO2() * single(4.76f)) * single(8314.3f) * c.T1 / 1e5;
    const double V2 = V1 / r;
    const Charge charge = chargeOf(c.fuel, 1.0, c.T1);
    const Combustion burnt = burnConstantVolume(charge, V2, combustionStart(charge, c.T1, V2, false));
    ASSERT_TRUE(burnt.products.ok());
    const ExpansionPath path = expansionPath(burnt.products, V1, gas::Composition::shifting);
    const ExpansionEnd end = expansionEnd(path, FullProducts::chainFromState3(path));
    ASSERT_TRUE(end.found);
    EXPECT_NEAR(end.state4.S, path.S3, 1e-12 * path.S3);
    EXPECT_LT(end.state4.T, 450.0);
    const CrankPath crank = crankPath(path, V2, Engine().rodRatio());
    ASSERT_EQ(crank.status, Status::converged);
    const ElementAmounts& b = path.products.b;
    for (const CrankNode& node : crank.nodes) {
      SCOPED_TRACE(node.theta);
      const gas::State& g = node.gas;
      Amounts n{};
      bool finite = std::isfinite(g.T) && std::isfinite(g.V) && std::isfinite(g.P) && std::isfinite(g.n_total);
      for (int j = 0; j < kSpeciesCount; ++j) {
        finite = finite && std::isfinite(g.n[j]) && g.n[j] >= 0.0;
        n[j] = g.n[j];
      }
      if (!finite) {
        ADD_FAILURE() << "a state that is not a number";
        continue;
      }
      const ElementAmounts held = elementAmounts(n);
      for (int e = 0; e < kElementCount; ++e) EXPECT_NEAR(held[e], b[e], 1e-8 * b[e]) << "element " << e;
      for (const adiabat_test::Reaction& reaction : adiabat_test::reactions()) {
        const double off = adiabat_test::lnQuotientOverK(reaction, n, g.T, g.V);
        if (!std::isnan(off)) {
          EXPECT_NEAR(off, 0.0, 1e-5) << reaction.name;
        }
      }
      const Equilibrium at = equilibriumTV(b, g.T, g.V);
      ASSERT_TRUE(at.ok());
      EXPECT_NEAR(mixtureEntropy(n, g.T, g.V), path.S3, 1e-8 * at.Cv);  // dS = Cv dT / T: T within 1e-8 of itself
    }
    const double W = end.W34 - 1e5 * V1 * std::log(r);
    const NoxRow nox = noxRow(path, V2, r, Engine(), W);
    ASSERT_EQ(nox.status, Status::converged);
    const NoxFigures& f = nox.at_engine_speed;
    EXPECT_EQ(f.note, "");
    const double state3 = burnt.products.n[kNO];
    EXPECT_GT(f.no.n_exhaust, 0.0);
    EXPECT_LT(f.no.n_exhaust, state3);
    EXPECT_GT(f.NO_freeze_deg, 0.0);
    EXPECT_LT(f.NO_freeze_deg, 180.0);
    EXPECT_GT(f.NOx_g_per_kWh, 0.0);
  }
}

// Over both fuels, both compression ratios and both modes: the exhaust NO is
// between none and state 3's equilibrium amount, falls with speed at phi 0.8
// (formation-limited) and freezes between state 3 and bottom dead centre,
// after which it stays within 1 %; the trace's rows run every 5 degrees
// to bottom dead centre and end on the exhaust figure.
TEST(NitricOxideIntegration, ExhaustBelowStateThreeAndFallingWithSpeedWhenLean) {
  struct Fuel {
    const char* name;
    FuelFormula formula;
  };
  const Fuel fuels[] = {{"petrol", petrol()}, {"methane", methane()}};
  for (const Fuel& fuel : fuels) {
    for (double r : {8.0, 10.0}) {
      for (bool constant_pressure : {false, true}) {
        for (double phi : {0.8, 0.9, 1.0, 1.1, 1.2}) {
          SCOPED_TRACE(describe(fuel.name, r, phi, constant_pressure));
          const Row row = rowOf(fuel.formula, phi, r, constant_pressure);
          ASSERT_TRUE(row.burnt.products.ok());
          const CrankPath path = crankPath(row.path, row.V2, Engine().rodRatio());
          ASSERT_EQ(path.status, Status::converged);
          const CrankNode& first = path.nodes.front();
          EXPECT_NEAR(cylinderVolume(first.theta, row.V2, r, path.rod_ratio), row.burnt.products.V,
                      1e-9 * row.V2);
          EXPECT_EQ(path.nodes.back().theta, 180.0);
          const double state3 = row.burnt.products.n[kNO];
          double last = 0.0;
          for (double rpm : {1500.0, 3000.0, 6000.0}) {
            SCOPED_TRACE(rpm);
            const kinetics::NitricOxide no = nitricOxideAlong(path, rateNodes(path), rpm);
            ASSERT_EQ(no.n.size(), path.nodes.size());
            EXPECT_GT(no.n_exhaust, 0.0);
            EXPECT_LT(no.n_exhaust, state3);
            if (phi == 0.8 && rpm > 1500.0) {
              EXPECT_LT(no.n_exhaust, last);
            }
            last = no.n_exhaust;
            EXPECT_GE(no.freeze_x, first.theta);
            EXPECT_LT(no.freeze_x, 180.0);
            for (size_t i = 0; i < path.nodes.size(); ++i) {
              if (path.nodes[i].theta >= no.freeze_x) {
                EXPECT_LE(std::fabs(no.n[i] - no.n_exhaust), 0.01 * no.n_exhaust * (1.0 + 1e-12));
              }
            }
            const std::vector<NoTraceRow> rows = noTrace(path, no);
            ASSERT_GE(rows.size(), 2u);
            EXPECT_EQ(rows.front().theta, first.theta);
            const double first_multiple = 5.0 * std::floor(first.theta / 5.0) + 5.0;
            for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].theta, first_multiple + 5.0 * (i - 1));
            EXPECT_EQ(rows.back().theta, 180.0);
            EXPECT_DOUBLE_EQ(rows.back().NO, no.ppm_exhaust);
            EXPECT_EQ(rows.front().NO, 0.0);
          }
        }
      }
    }
  }
}

// A row's figures at its engine's speed and at others on the same path: the
// state-3 equilibrium's NO, and the exhaust NO as the integration gives it,
// in ppm of the gas at bottom dead centre and in g of NO2 per kWh of W.
TEST(NoxRow, FiguresOfARowAtSeveralSpeedsOnOnePath) {
  for (bool constant_pressure : {false, true}) {
    for (double phi : {0.8, 1.0, 1.2}) {
      SCOPED_TRACE(describe("petrol", 10.0, phi, constant_pressure));
      const Row row = rowOf(petrol(), phi, 10.0, constant_pressure);
      ASSERT_TRUE(row.burnt.products.ok());
      ASSERT_GT(row.W, 0.0);
      Engine engine;
      engine.rpm = 2000.0;
      engine.rod_mm = 160.0;
      const NoxRow nox = noxRow(row.path, row.V2, 10.0, engine, row.W);
      ASSERT_EQ(nox.status, Status::converged);
      EXPECT_EQ(nox.note, "");
      const Equilibrium& s3 = row.burnt.products;
      EXPECT_DOUBLE_EQ(nox.NO_ppm, s3.n[kNO] / s3.n_total * 1e6);
      EXPECT_DOUBLE_EQ(nox.displacement, engine.displacement());
      const CrankPath path = crankPath(row.path, row.V2, 160.0 / 43.0);
      ASSERT_EQ(nox.path.nodes.size(), path.nodes.size());
      for (double rpm : {2000.0, 1500.0, 6000.0}) {
        SCOPED_TRACE(rpm);
        const NoxFigures f = rpm == engine.rpm ? nox.at_engine_speed : noxAtSpeed(nox, rpm);
        const kinetics::NitricOxide no = nitricOxideAlong(path, rateNodes(path), rpm);
        EXPECT_EQ(f.status, Status::converged);
        EXPECT_EQ(f.note, "");
        EXPECT_EQ(f.rpm, rpm);
        EXPECT_EQ(f.NO_exhaust_ppm, no.ppm_exhaust);
        EXPECT_EQ(f.NO_freeze_deg, no.freeze_x);
        EXPECT_GT(f.NO_exhaust_ppm, 0.0);
        EXPECT_LT(f.NO_exhaust_ppm, nox.NO_ppm * s3.n_total / path.nodes.back().gas.n_total);
        // ppm of the kmol at bottom dead centre, 46.0055 kg/kmol, per W J / 3.6e6 J/kWh.
        const double kmol = f.NO_exhaust_ppm * 1e-6 * path.nodes.back().gas.n_total;
        EXPECT_NEAR(f.NOx_g_per_kWh, kmol * 46.0055e3 / (row.W / 3.6e6), 1e-6 * f.NOx_g_per_kWh);
        EXPECT_DOUBLE_EQ(noTrace(nox.path, f.no).back().NO, f.NO_exhaust_ppm);
      }
    }
  }
}

// What cannot be had is not a number, with a note saying why; the rest of
// the row's figures stay.
TEST(NoxRow, MissingFiguresAreNotNumbersWithANote) {
  const Row row = rowOf(petrol(), 1.0, 10.0, false);
  ASSERT_TRUE(row.burnt.products.ok());
  const Engine engine;
  struct Case {
    const char* what;
    Engine engine;
    double r, W;
    const char* note;  // of the path, or of the figures when the path is had
  };
  Engine short_rod = engine, stopped = engine;
  short_rod.rod_mm = 40.0;
  stopped.rpm = 0.0;
  const Case cases[] = {
      {"no work", engine, 10.0, 0.0, "NOx per kWh not computed: the cycle gives no work"},
      {"negative work", engine, 10.0, -1e6, "NOx per kWh not computed: the cycle gives no work"},
      {"rod shorter than the crank", short_rod, 10.0, row.W, "NO not computed: no engine of this rod, stroke and speed"},
      {"engine stopped", stopped, 10.0, row.W, "NO not computed: no engine of this rod, stroke and speed"},
      {"another compression ratio", engine, 9.0, row.W, "NO not computed: the expansion does not end at r V2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NoxRow nox = noxRow(row.path, row.V2, c.r, c.engine, c.W);
    EXPECT_GT(nox.NO_ppm, 0.0);
    const NoxFigures& f = nox.at_engine_speed;
    if (nox.status == Status::converged) {
      EXPECT_EQ(nox.note, "");
      EXPECT_EQ(f.note, c.note);
      EXPECT_GT(f.NO_exhaust_ppm, 0.0);
      EXPECT_GT(f.NO_freeze_deg, 0.0);
      EXPECT_TRUE(std::isnan(f.NOx_g_per_kWh));
    } else {
      EXPECT_EQ(nox.note, c.note);
      EXPECT_TRUE(nox.path.nodes.empty());
      EXPECT_TRUE(std::isnan(f.NO_exhaust_ppm) && std::isnan(f.NOx_g_per_kWh) && std::isnan(f.NO_freeze_deg));
      EXPECT_EQ(noxAtSpeed(nox, 3000.0).note, c.note);
    }
  }
  // A speed of none on a good path.
  const NoxRow nox = noxRow(row.path, row.V2, 10.0, engine, row.W);
  for (double rpm : {0.0, -3000.0, std::nan("")}) {
    const NoxFigures f = noxAtSpeed(nox, rpm);
    EXPECT_EQ(f.status, Status::noSolution);
    EXPECT_EQ(f.note, "NO not computed: no engine speed");
    EXPECT_TRUE(std::isnan(f.NO_exhaust_ppm));
  }
  // At constant pressure and CR 2 the charge burns past V1: no expansion stroke.
  const Row wide = rowOf(petrol(), 1.0, 2.0, true);
  ASSERT_TRUE(wide.burnt.products.ok());
  ASSERT_GT(wide.burnt.products.V, wide.V1);
  const NoxRow past = noxRow(wide.path, wide.V2, 2.0, engine, 1e6);
  EXPECT_EQ(past.status, Status::noSolution);
  EXPECT_EQ(past.note, "NO not computed: state 3 is at or past bottom dead centre (V3 >= V1), no expansion stroke");
  // A rate that is not finite at a node of the path (a state not a number,
  // or one that overflowed): the march is refused, no count is made of it.
  for (double bad : {std::nan(""), HUGE_VAL}) {
    SCOPED_TRACE(bad);
    NoxRow broken = noxRow(row.path, row.V2, 10.0, engine, row.W);
    ASSERT_EQ(broken.status, Status::converged);
    gas::State& node = broken.path.nodes[broken.path.nodes.size() / 2].gas;
    node.n[gas::kO2] = bad;
    node.n_total = bad;
    broken.rates = rateNodes(broken.path);
    for (double rpm : {engine.rpm, 1500.0}) {
      const NoxFigures f = noxAtSpeed(broken, rpm);
      EXPECT_EQ(f.status, Status::noSolution);
      EXPECT_EQ(f.note, "NO not computed: the rate of NO is not finite on the expansion stroke");
      EXPECT_TRUE(std::isnan(f.NO_exhaust_ppm) && std::isnan(f.NOx_g_per_kWh) && std::isnan(f.NO_freeze_deg));
      EXPECT_FALSE(f.no.marched);
      EXPECT_TRUE(f.no.n.empty());
    }
  }
  // No state 3.
  ExpansionPath unsolved = row.path;
  unsolved.state3.status = Status::notConverged;
  const NoxRow none = noxRow(unsolved, row.V2, 10.0, engine, row.W);
  EXPECT_EQ(none.status, Status::notConverged);
  EXPECT_EQ(none.note, "NO not computed: no state 3 (full equilibrium not converged)");
  EXPECT_TRUE(std::isnan(none.NO_ppm));
}

}  // namespace
}  // namespace adiabat::engine
