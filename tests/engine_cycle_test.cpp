// The engine cycle by crank angle on every product model: in its limit (the
// charge burned at once at top dead centre, no heat lost) the row's ideal
// cycle with isentropic compression; its balances on every row; and the
// trends an engine shows over a grid of fuels, ratios, compression ratios,
// speeds and burns.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cylinder/cycle.h"
#include "cylinder/ode.h"
#include "fuel/blend.h"
#include "fuel/fuel.h"
#include "sweep/sweep.h"
#include "zones/zones.h"

namespace adiabat {
namespace {

using zones::Model;

Fuel sweepFuel(const char* name) {
  Fuel fuel;
  EXPECT_TRUE(takeSweepFuel(name, fuel)) << name;
  return fuel;
}

zones::FuelData fuelData(const Fuel& fuel) { return {fuel.properties, fuel.species, fuelFormula(fuel)}; }

Products productsOf(Model model) {
  return model == Model::complete ? Products::complete : model == Model::six ? Products::six : Products::full;
}

const char* word(Model model) { return productsWord(productsOf(model)); }

struct Point {
  double phi = 1.0;
  double ratio = 10.0;
  double T1 = 330.0;
  double rpm = 3000.0;
};

CycleInputs inputsOf(const Point& p, Model model) {
  CycleInputs inputs;
  inputs.P1 = 1e5;
  inputs.T1 = p.T1;
  inputs.compression_ratio = p.ratio;
  inputs.isentropic_compression = true;
  inputs.phi = p.phi;
  inputs.dissociation = model == Model::six;
  return inputs;
}

SweepCycle cycleOf(const Point& p) {
  SweepCycle cycle;
  cycle.on = true;
  cycle.engine.rpm = p.rpm;
  return cycle;
}

// The ideal row, as the sweep computes it.
SweepRow idealRow(const Fuel& fuel, const Point& p, Model model) {
  return sweepPass(fuel, rowSpec(inputsOf(p, model), p.phi, productsOf(model), cycleOf(p)));
}

// The engine row's settings at a point, of the default burn.
cylinder::Settings settingsOf(const zones::RowZones& z, const Point& p) {
  cylinder::Settings s;
  const engine::Engine e = cycleOf(p).engine;
  s.rpm = p.rpm;
  s.bore = e.bore_mm * 1e-3;
  s.stroke = e.stroke_mm * 1e-3;
  s.rod = e.rod_mm * 1e-3;
  s.compression_ratio = p.ratio;
  s.T1 = z.T1;
  s.V1 = z.V1;
  s.fuel_energy = z.fuel_energy;
  return s;
}

class EngineCycle : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!cylinder::odeAvailable()) GTEST_SKIP() << "built without CVODE";
  }
};

// Burned at once at top dead centre without heat loss, each model gives its
// ideal cycle: on the full model within 1e-6 (NO within 1e-3); on the
// six-species models within what their own data allow, and the gaps are
// measured. Their ideal combustion stops once its Newton correction is below
// 0.1 K, which leaves state 3 up to 4e-5 of the fuel's energy off the
// charge's, while the engine cycle keeps the energy to the rounding; and the
// dissociating six-species products, whose constants come from tables
// rather than their species data, hold dU = T dS - P dV only to 1e-4, so that
// their isentrope and the adiabat the engine cycle follows part by about 2e-5
// of the work.
TEST_F(EngineCycle, AtOnceAtTopDeadCentreWithoutHeatLossIsTheIdealCycle) {
  struct Tolerance {
    Model model;
    double states;  // T3, P3, T4
    double work;    // W, efficiency, IMEP
  };
  for (Tolerance t : {Tolerance{Model::full, 1e-6, 1e-6}, Tolerance{Model::complete, 5e-5, 5e-5},
                      Tolerance{Model::six, 5e-5, 1e-4}})
    for (const char* name : {"METHANE", "PETROL", "ETHANOL"})
      for (double phi : {0.8, 1.2}) {
        const std::string what = std::string(name) + " phi " + std::to_string(phi) + " " + word(t.model);
        SCOPED_TRACE(what);
        const Fuel fuel = sweepFuel(name);
        Point p;
        p.phi = phi;
        const SweepRow ideal = idealRow(fuel, p, t.model);
        ASSERT_TRUE(ideal.valid) << ideal.notes;
        const zones::RowZones z = zones::zonesOf(t.model, fuelData(fuel), inputsOf(p, t.model));
        cylinder::Settings s = settingsOf(z, p);
        s.burn_duration = 0.0;
        s.burn_start = 0.0;
        s.woschni = false;
        const cylinder::Figures f = cylinder::engineCycle(*z.unburned, *z.burned, s);
        ASSERT_EQ(f.outcome, cylinder::Outcome::done) << f.note;
        EXPECT_NEAR(f.T_burned_max / ideal.T3, 1.0, t.states);
        EXPECT_NEAR(displayBar(f.P_max) / ideal.P3_bar, 1.0, t.states);
        EXPECT_NEAR(f.T4 / ideal.T4, 1.0, t.states);
        EXPECT_NEAR(f.W / (ideal.W_net * f.scale), 1.0, t.work);
        EXPECT_NEAR(f.efficiency / ideal.efficiency, 1.0, t.work);
        EXPECT_NEAR(displayBar(f.imep) / ideal.imep_bar, 1.0, t.work);
        if (t.model == Model::full) {
          ASSERT_TRUE(std::isfinite(ideal.NO_exhaust_ppm));
          EXPECT_NEAR(f.NO_ppm / ideal.NO_exhaust_ppm, 1.0, 1e-3);
        } else {
          EXPECT_TRUE(std::isnan(f.NO_ppm));
        }
      }
}

// Every row of a grid: the energy to 1e-9 of the fuel's, the full rows'
// elements to 1e-12, and below the ideal cycle's efficiency and NO.
TEST_F(EngineCycle, BalancesHoldAndTheEngineGivesLessThanTheIdealCycle) {
  for (const char* name : {"PETROL", "METHANE", "ETHANOL", "E85"}) {
    const Fuel fuel = sweepFuel(name);
    for (Model model : {Model::complete, Model::six, Model::full})
      for (double phi : {0.7, 1.0, 1.3})
        for (double ratio : {8.0, 12.0}) {
          Point p;
          p.phi = phi;
          p.ratio = ratio;
          p.rpm = ratio == 8.0 ? 1500.0 : 6000.0;
          SCOPED_TRACE(std::string(name) + " phi " + std::to_string(phi) + " r " + std::to_string(ratio) + " " +
                       word(model));
          const SweepRow ideal = idealRow(fuel, p, model);
          const zones::RowZones z = zones::zonesOf(model, fuelData(fuel), inputsOf(p, model));
          cylinder::Settings s = settingsOf(z, p);
          s.burn_start = ratio == 8.0 ? -40.0 : 0.0;
          s.burn_duration = phi == 1.0 ? 30.0 : 70.0;
          const cylinder::Figures f = cylinder::engineCycle(*z.unburned, *z.burned, s);
          ASSERT_EQ(f.outcome, cylinder::Outcome::done) << f.note;
          const double fuel_energy = f.scale * z.fuel_energy;
          EXPECT_NEAR((f.U_end - f.U_start + f.W + f.Q_lost) / fuel_energy, 0.0, 1e-9);
          if (model == Model::full) {
            gas::Amounts start = z.unburned->amounts();
            for (double& n : start) n *= f.scale;
            const auto before = zones::elementsOf(start, fuel.properties);
            const auto after = zones::elementsOf(f.n_end, fuel.properties);
            for (size_t e = 0; e < before.size(); ++e)
              EXPECT_NEAR(after[e] / before[e], 1.0, 1e-12) << "element " << e;
          }
          EXPECT_GT(f.heat_loss_fraction, 0.0);
          if (ideal.valid) {
            EXPECT_LT(f.efficiency, ideal.efficiency);
            if (model == Model::full) {
              EXPECT_LT(f.NO_ppm, ideal.NO_exhaust_ppm);
            }
          }
        }
  }
}

// Halving the step moves IMEP by less than 1e-6 and NO by less than 1e-4.
TEST_F(EngineCycle, HalvingTheStepMovesImepAndNoLittle) {
  struct Case {
    const char* fuel;
    double phi, ratio, rpm, start, duration;
  };
  for (const Case& c : {Case{"PETROL", 1.0, 10.0, 3000.0, -15.0, 50.0}, Case{"METHANE", 0.8, 12.0, 1500.0, -30.0, 30.0},
                        Case{"ETHANOL", 1.2, 8.0, 6000.0, 0.0, 70.0}})
    for (Model model : {Model::six, Model::full}) {
      SCOPED_TRACE(std::string(c.fuel) + " " + word(model));
      const Fuel fuel = sweepFuel(c.fuel);
      Point p;
      p.phi = c.phi;
      p.ratio = c.ratio;
      p.rpm = c.rpm;
      const zones::RowZones z = zones::zonesOf(model, fuelData(fuel), inputsOf(p, model));
      cylinder::Settings s = settingsOf(z, p);
      s.burn_start = c.start;
      s.burn_duration = c.duration;
      const cylinder::Figures once = cylinder::engineCycle(*z.unburned, *z.burned, s);
      s.refinement = 2;
      const cylinder::Figures twice = cylinder::engineCycle(*z.unburned, *z.burned, s);
      ASSERT_EQ(once.outcome, cylinder::Outcome::done) << once.note;
      ASSERT_EQ(twice.outcome, cylinder::Outcome::done) << twice.note;
      EXPECT_NEAR(once.imep / twice.imep, 1.0, 1e-6);
      if (model == Model::full) {
        EXPECT_NEAR(once.NO_ppm / twice.NO_ppm, 1.0, 1e-4);
      }
    }
}

// The cycle of a burn at once at `start` on `model`'s zones of `fuel` at `p`.
cylinder::Figures atOnce(const char* fuel_name, Model model, const Point& p, double start, double* fuel_energy) {
  const Fuel fuel = sweepFuel(fuel_name);
  const zones::RowZones z = zones::zonesOf(model, fuelData(fuel), inputsOf(p, model));
  cylinder::Settings s = settingsOf(z, p);
  s.burn_start = start;
  s.burn_duration = 0.0;
  *fuel_energy = z.fuel_energy;
  return cylinder::engineCycle(*z.unburned, *z.burned, s);
}

// Cycles at the models' edges: a row whose burned gas cools to where the
// six-species equilibrium's Newton step, which gives the amount's slope, has
// no answer (METHANE at phi 1, about 1190 K late in a slow cycle's
// expansion) is computed all the same; one whose burned gas leaves the
// model's data (the full model's end at 3500 K, the charge burned at once
// near bottom dead centre and compressed 25 times) stops with a note of
// where it was last found.
TEST_F(EngineCycle, AtTheModelsEdges) {
  Point slow;
  slow.ratio = 8.0;
  slow.T1 = 300.0;
  slow.rpm = 600.0;
  double fuel_energy = 0.0;
  const cylinder::Figures cooled = atOnce("METHANE", Model::six, slow, -40.0, &fuel_energy);
  ASSERT_EQ(cooled.outcome, cylinder::Outcome::done) << cooled.note;
  EXPECT_LT(cooled.T4, 1190.0);
  EXPECT_NEAR((cooled.U_end - cooled.U_start + cooled.W + cooled.Q_lost) / (cooled.scale * fuel_energy), 0.0, 1e-9);

  Point hot;
  hot.ratio = 25.0;
  hot.T1 = 600.0;
  const cylinder::Figures beyond = atOnce("PETROL", Model::full, hot, -170.0, &fuel_energy);
  EXPECT_NE(beyond.outcome, cylinder::Outcome::done);
  EXPECT_NE(beyond.note.find("the burned gas last found at 3500 K"), std::string::npos) << beyond.note;
  EXPECT_TRUE(std::isnan(beyond.imep));
}

// Gross IMEP against the burn start has one maximum, which the search finds.
TEST_F(EngineCycle, ImepHasOneMaximumInTheBurnStartWhichTheSearchFinds) {
  for (Model model : {Model::six, Model::full}) {
    SCOPED_TRACE(word(model));
    const Fuel fuel = sweepFuel("PETROL");
    const Point p;
    const zones::RowZones z = zones::zonesOf(model, fuelData(fuel), inputsOf(p, model));
    cylinder::Settings s = settingsOf(z, p);
    s.nitric_oxide = false;
    std::vector<double> imep;
    for (double start = -60.0; start <= 10.0; start += 5.0) {
      s.burn_start = start;
      imep.push_back(cylinder::engineCycle(*z.unburned, *z.burned, s).imep);
    }
    size_t rises = 0;
    while (rises + 1 < imep.size() && imep[rises + 1] > imep[rises]) ++rises;
    for (size_t i = rises; i + 1 < imep.size(); ++i) EXPECT_LT(imep[i + 1], imep[i]) << "a second maximum";
    const cylinder::BestStart best = cylinder::bestBurnStart(*z.unburned, *z.burned, s);
    ASSERT_EQ(best.figures.outcome, cylinder::Outcome::done);
    EXPECT_FALSE(best.at_end);
    EXPECT_NEAR(best.burn_start, -60.0 + 5.0 * rises, 5.0);
    for (double v : imep) EXPECT_LE(v, best.figures.imep);
  }
}

// Knock comes earlier with a lower octane number, a higher compression ratio
// and a hotter charge.
TEST_F(EngineCycle, KnockComesEarlierWithLowerOctaneHigherRatioAndHotterCharge) {
  const Fuel fuel = sweepFuel("PETROL");
  struct Case {
    double octane, ratio, T1;
  };
  const Case cases[] = {{95.0, 10.0, 330.0}, {85.0, 10.0, 330.0}, {85.0, 11.0, 330.0}, {85.0, 11.0, 370.0}};
  for (Model model : {Model::six, Model::full}) {
    SCOPED_TRACE(word(model));
    double before = 1e9;
    for (const Case& c : cases) {
      Point p;
      p.ratio = c.ratio;
      p.T1 = c.T1;
      p.rpm = 1500.0;
      const zones::RowZones z = zones::zonesOf(model, fuelData(fuel), inputsOf(p, model));
      cylinder::Settings s = settingsOf(z, p);
      s.octane = c.octane;
      s.nitric_oxide = false;
      const cylinder::Figures f = cylinder::engineCycle(*z.unburned, *z.burned, s);
      ASSERT_EQ(f.outcome, cylinder::Outcome::done) << f.note;
      ASSERT_TRUE(std::isfinite(f.knock_deg)) << c.octane << " " << c.ratio << " " << c.T1 << " I " << f.knock_integral;
      EXPECT_LT(f.knock_deg, before);
      before = f.knock_deg;
    }
  }
}

}  // namespace
}  // namespace adiabat
