// The isentropic compression on each product model's own data: the charge's
// entropy held, a charge of constant cv against T1 r^(R/cv), the work as the
// energy's rise, no compression at r = 1; and the flame alone at r = 1
// against published adiabatic flame temperatures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "chemistry/chemistry.h"
#include "equilibrium/compression.h"
#include "fuel/fuel.h"
#include "fuel/blend.h"
#include "pass/pass.h"
#include "sweep/sweep.h"

namespace adiabat {
namespace {

namespace eq = equilibrium;

constexpr const char* kFuels[] = {"METHANE", "PROPANE", "OCTANE", "PETROL", "BENZENE", "ETHANOL", "METHANOL"};

Fuel sweepFuel(const char* name) {
  Fuel fuel;
  EXPECT_TRUE(takeSweepFuel(name, fuel)) << name;
  return fuel;
}

// State 1 of a pass: its charge and V1.
CycleState stateOne(const Fuel& fuel, double phi, double r, double T1) {
  CycleState state;
  state.P1 = 1e5;
  state.T1 = T1;
  state.compression_ratio = r;
  state.phi = phi;
  state.isentropic_compression = true;
  prepareCharge(state, fuel.properties);
  return state;
}

std::string describe(const char* fuel, double phi, double r, double T1) {
  return std::string(fuel) + " phi=" + std::to_string(phi) + " r=" + std::to_string(r) + " T1=" + std::to_string(T1);
}

// The six-species model's charge keeps its entropy from state 1 to state 2,
// the work is the rise of its energy, P2 the ideal gas's at V2 and T2, and a
// higher ratio ends hotter.
TEST(IsentropicCompression, SixSpeciesChargeKeepsItsEntropy) {
  for (const char* name : kFuels) {
    const Fuel fuel = sweepFuel(name);
    for (double phi : {0.5, 1.0, 1.6})
      for (double T1 : {150.0, 300.0, 900.0}) {
        double T2_before = T1;
        for (double r : {1.5, 8.0, 20.0}) {
          SCOPED_TRACE(describe(name, phi, r, T1));
          CycleState s = stateOne(fuel, phi, r, T1);
          compressChargeIsentropically(s, fuel.properties, fuel.species);
          ASSERT_TRUE(std::isfinite(s.T2));
          EXPECT_EQ(s.V2, s.V1 / r);
          const double S1 = productEntropy(fuel.species, s.x_charge, s.n_charge, s.T1, s.V1);
          const double S2 = productEntropy(fuel.species, s.x_charge, s.n_charge, s.T2, s.V2);
          EXPECT_NEAR(S2, S1, 1e-12 * std::fabs(S1));
          double cv, u1, u2;
          PROPS(fuel.species, s.x_charge, s.T1, cv, u1);
          PROPS(fuel.species, s.x_charge, s.T2, cv, u2);
          EXPECT_NEAR(s.compression_work, s.n_charge * u2 - s.n_charge * u1, 1e-12 * s.n_charge * std::fabs(u2));
          EXPECT_GT(s.compression_work, 0.0);
          EXPECT_NEAR(s.P2, s.n_charge * R * s.T2 / s.V2, 1e-12 * s.P2);
          EXPECT_GT(s.T2, T2_before);
          T2_before = s.T2;
        }
      }
  }
}

// The full model's charge, the fuel vapour on its own polynomial, likewise.
TEST(IsentropicCompression, FullChargeKeepsItsEntropy) {
  for (const char* name : kFuels) {
    const eq::FuelFormula formula = fuelFormula(sweepFuel(name));
    for (double phi : {0.5, 1.0, 1.6})
      for (double T1 : {250.0, 300.0, 900.0}) {
        double T2_before = T1;
        for (double r : {1.5, 8.0, 20.0}) {
          SCOPED_TRACE(describe(name, phi, r, T1));
          const eq::FrozenCharge charge = eq::frozenCharge(formula, gas::ChargeComposition{1.0, phi, {}});
          const double V1 = 300.0, V2 = V1 / r;
          const eq::Compression c = eq::compressIsentropically(formula, charge, T1, V1, V2);
          ASSERT_EQ(c.status, eq::Status::converged) << eq::statusText(c.status);
          EXPECT_EQ(c.S1, eq::chargeEntropy(formula, charge, T1, V1));
          EXPECT_NEAR(eq::chargeEntropy(formula, charge, c.T2, V2), c.S1, 1e-12 * std::fabs(c.S1));
          EXPECT_EQ(c.W12, eq::chargeInternalEnergy(formula, charge, c.T2) - eq::chargeInternalEnergy(formula, charge, T1));
          EXPECT_GT(c.W12, 0.0);
          EXPECT_GT(c.T2, T2_before);
          T2_before = c.T2;
        }
      }
  }
}

// A charge with burned gas (residual and EGR) keeps its entropy on each
// model's data, every species of the charge in it: S summed here term by
// term, n_j (s_j(T) - R ln(n_j R T / (V p0))) over the fuel vapour, the air
// and the burned gas's CO2 to N2; the burned gas moves T2 off the fresh
// charge's (its heat capacity per kmol is not the fresh mixture's).
TEST(IsentropicCompression, ChargeWithBurnedGasKeepsItsEntropyOnEachModel) {
  for (const char* name : {"PETROL", "METHANE", "ETHANOL"}) {
    const Fuel fuel = sweepFuel(name);
    const eq::FuelFormula formula = fuelFormula(fuel);
    for (double phi : {0.8, 1.2})
      for (double residual : {0.1, 0.3})
        for (double egr : {0.0, 0.15})
          for (double r : {8.0, 14.0}) {
            SCOPED_TRACE(describe(name, phi, r, 330.0) + " residual=" + std::to_string(residual) +
                         " egr=" + std::to_string(egr));
            CycleState s;
            s.P1 = 1e5;
            s.T1 = 330.0;
            s.compression_ratio = r;
            s.phi = phi;
            s.isentropic_compression = true;
            s.residual_fraction = residual;
            s.egr_fraction = egr;
            prepareCharge(s, fuel.properties);
            ASSERT_TRUE(s.charge.holdsBurnedGas());
            ASSERT_GT(s.x_charge[kCO2], 0.0);
            ASSERT_GT(s.x_charge[kH2O], 0.0);
            CycleState fresh = stateOne(fuel, phi, r, s.T1);
            compressChargeIsentropically(fresh, fuel.properties, fuel.species);

            // The six-species table.
            compressChargeIsentropically(s, fuel.properties, fuel.species);
            ASSERT_TRUE(std::isfinite(s.T2));
            const auto six = [&](double T, double V) {
              double S = 0.0;
              for (int j = 0; j < kSpeciesCount; ++j) {
                const double nj = s.x_charge[j] * s.n_charge;
                if (nj > 0.0)
                  S += nj * (speciesEntropy(fuel.species, j, T) - R * std::log(nj * R * T / (V * kStandardPressure)));
              }
              return S;
            };
            const double S1 = six(s.T1, s.V1);
            EXPECT_NEAR(six(s.T2, s.V2), S1, 1e-12 * std::fabs(S1));
            EXPECT_GT(std::fabs(s.T2 - fresh.T2), 0.1);

            // The full model's data, the charge as the full rows freeze it.
            const eq::FrozenCharge charge = eq::frozenCharge(formula, s.charge);
            ASSERT_GT(charge.n[eq::kCO2], 0.0);
            ASSERT_GT(charge.n[eq::kH2O], 0.0);
            const eq::Compression c = eq::compressIsentropically(formula, charge, s.T1, s.V1, s.V2);
            ASSERT_EQ(c.status, eq::Status::converged) << eq::statusText(c.status);
            const auto full = [&](double T, double V) {
              const auto term = [&](double n, double s_j) { return n * (s_j - eq::kR * std::log(n * eq::kR * T / (V * eq::kP0))); };
              double S = term(charge.fuel, eq::fuelEntropy(formula, T));
              for (int j = 0; j < eq::kSpeciesCount; ++j)
                if (charge.n[j] > 0.0) S += term(charge.n[j], eq::entropy(j, T));
              return S;
            };
            const double S1_full = full(s.T1, s.V1);
            EXPECT_NEAR(full(c.T2, s.V2), S1_full, 1e-12 * std::fabs(S1_full));
            const eq::Compression fresh_full = eq::compressIsentropically(
                formula, eq::frozenCharge(formula, fresh.charge), fresh.T1, fresh.V1, fresh.V2);
            EXPECT_GT(std::fabs(c.T2 - fresh_full.T2), 0.1);
          }
  }
}

// The charge's pieces on the full data: the fuel vapour's entropy rises as
// cp / T with cp = de/dT + R, and the charge's energy as its Cv
// (central differences, whose error goes as the step squared).
TEST(IsentropicCompression, FullChargePropertiesAgreeWithTheirDerivatives) {
  const eq::FuelFormula formula = fuelFormula(sweepFuel("PETROL"));
  const eq::FrozenCharge charge = eq::frozenCharge(formula, gas::ChargeComposition{1.0, 0.9, {}});
  EXPECT_EQ(eq::fuelEntropy(formula, 298.15), 0.0);
  for (double T : {300.0, 650.0, 1200.0}) {
    const double h = 1e-2 * T;
    const double ds = (eq::fuelEntropy(formula, T + h) - eq::fuelEntropy(formula, T - h)) / (2 * h);
    EXPECT_NEAR(ds, (eq::fuelCv(formula, T) + eq::kR) / T, 1e-4 * ds) << T;
    const double dU = (eq::chargeInternalEnergy(formula, charge, T + h) - eq::chargeInternalEnergy(formula, charge, T - h)) /
                      (2 * h);
    EXPECT_NEAR(dU, eq::chargeCv(formula, charge, T), 1e-4 * dU) << T;
    // At fixed V, dS/dT = Cv / T.
    const double dS = (eq::chargeEntropy(formula, charge, T + h, 40.0) - eq::chargeEntropy(formula, charge, T - h, 40.0)) /
                      (2 * h);
    EXPECT_NEAR(dS, eq::chargeCv(formula, charge, T) / T, 1e-4 * dS) << T;
  }
}

// A charge of constant cv follows T V^(R/cv) constant: T2 = T1 r^(R/cv), on
// either model's search.
TEST(IsentropicCompression, ConstantHeatCapacityGivesThePowerLaw) {
  // The six-species table with every species' cp constant: a_j, b = c = d = 0.
  Fuel fuel = sweepFuel("PROPANE");
  const double a[kSpeciesCount] = {5.5, 3.5, 4.5, 3.5, 3.6, 3.4, 12.0};
  for (int j = 0; j < kSpeciesCount; ++j) {
    fuel.species.row[j][kA] = a[j];
    fuel.species.row[j][kB] = fuel.species.row[j][kC] = fuel.species.row[j][kD] = 0.0;
  }
  for (double r : {1.25, 8.0, 18.0})
    for (double phi : {0.7, 1.3}) {
      SCOPED_TRACE(describe("constant cv", phi, r, 320.0));
      CycleState s = stateOne(fuel, phi, r, 320.0);
      // The mixture's cv per kmol of its species (the model's air shares add
      // up to slightly more than 1, so its fractions do too).
      double Cv = 0.0, n = 0.0;
      for (int j = 0; j < kSpeciesCount; ++j) {
        Cv += s.x_charge[j] * R * (a[j] - 1.0);
        n += s.x_charge[j];
      }
      const double cv = Cv / n;
      compressChargeIsentropically(s, fuel.properties, fuel.species);
      EXPECT_NEAR(s.T2, 320.0 * std::pow(r, R / cv), 1e-12 * s.T2);
    }
  // The full model's search on a charge of fuel vapour alone with cv = 3 R.
  eq::FuelFormula vapour;
  vapour.carbon = 3;
  vapour.hydrogen = 8;
  vapour.molar_mass = 44;
  vapour.lcv = 46440;
  vapour.e = {3.0 * eq::kR, 0.0, 0.0, 0.0};
  eq::FrozenCharge alone;
  alone.fuel = 1.0;
  for (double r : {1.25, 8.0, 18.0}) {
    const eq::Compression c = eq::compressIsentropically(vapour, alone, 300.0, 50.0, 50.0 / r);
    ASSERT_EQ(c.status, eq::Status::converged);
    EXPECT_NEAR(c.T2, 300.0 * std::pow(r, 1.0 / 3.0), 1e-12 * c.T2) << r;
    EXPECT_NEAR(c.W12, 3.0 * eq::kR * (c.T2 - 300.0), 1e-9 * c.W12) << r;
  }
}

// At r = 1 nothing is compressed: state 2 is state 1 and no work is done,
// on both models.
TEST(IsentropicCompression, RatioOneLeavesStateOne) {
  const Fuel fuel = sweepFuel("OCTANE");
  CycleState s = stateOne(fuel, 1.1, 1.0, 333.0);
  compressChargeIsentropically(s, fuel.properties, fuel.species);
  EXPECT_EQ(s.T2, s.T1);
  EXPECT_EQ(s.P2, s.P1);
  EXPECT_EQ(s.V2, s.V1);
  EXPECT_EQ(s.compression_work, 0.0);
  const eq::FuelFormula formula = fuelFormula(fuel);
  const eq::Compression c =
      eq::compressIsentropically(formula, eq::frozenCharge(formula, gas::ChargeComposition{1.0, 1.1, {}}), 333.0, 40.0, 40.0);
  ASSERT_EQ(c.status, eq::Status::converged);
  EXPECT_EQ(c.T2, 333.0);
  EXPECT_EQ(c.W12, 0.0);
  // The polytrope at r = 1 too.
  CycleState p = stateOne(fuel, 1.1, 1.0, 333.0);
  p.compression_index = 1.3;
  compressCharge(p);
  EXPECT_EQ(p.T2, p.T1);
  EXPECT_EQ(p.P2, p.P1);
}

// A T1 outside the full data's range gives no state 2, and a compression
// that would end above it neither.
TEST(IsentropicCompression, FullChargeBeyondTheDataIsNoState) {
  const eq::FuelFormula formula = fuelFormula(sweepFuel("PETROL"));
  const eq::FrozenCharge charge = eq::frozenCharge(formula, gas::ChargeComposition{1.0, 1.0, {}});
  EXPECT_EQ(eq::compressIsentropically(formula, charge, 150.0, 40.0, 5.0).status, eq::Status::belowData);
  EXPECT_EQ(eq::compressIsentropically(formula, charge, 1900.0, 40.0, 40.0 / 1e4).status, eq::Status::aboveData);
}

// A full row whose charge or isentrope leaves the data has no state 2 and
// says why; its no and yes rows go on.
TEST(IsentropicCompression, FullRowBeyondTheDataSaysWhy) {
  const Fuel fuel = sweepFuel("PETROL");
  CycleInputs conditions;
  conditions.P1 = 1e5;
  conditions.isentropic_compression = true;
  struct Case {
    double T1, r;
    const char* note;
  } cases[] = {
      {150.0, 8.0, "the charge at T1 = 150 K lies outside the full equilibrium's data (200 to 3500 K)"},
      {1900.0, 60.0, "the isentropic compression ends outside the full equilibrium's data (200 to 3500 K)"},
  };
  for (const Case& c : cases) {
    conditions.T1 = c.T1;
    conditions.compression_ratio = c.r;
    const SweepRow full = sweepPass(fuel, rowSpec(conditions, 1.0, Products::full));
    EXPECT_FALSE(full.valid);
    EXPECT_EQ(full.notes, c.note);
    EXPECT_TRUE(std::isnan(full.T2) && std::isnan(full.T3));
    EXPECT_TRUE(std::isfinite(sweepPass(fuel, rowSpec(conditions, 1.0, Products::complete)).T2));
  }
}

// A row with the index's isentropic: each product model's own state 2 (the
// no and yes rows share one), W12 its energy's rise, and no note of heat
// entering the compression, where the polytrope of 1.3 has one for this
// rich charge.
TEST(IsentropicCompression, RowsTakeEachModelsStateTwo) {
  const Fuel fuel = sweepFuel("PETROL");
  CycleInputs conditions;
  conditions.P1 = 1e5;
  conditions.T1 = 300.0;
  conditions.compression_ratio = 10.0;
  conditions.isentropic_compression = true;
  SweepCycle cycle;
  cycle.on = true;
  const SweepRow no = sweepPass(fuel, rowSpec(conditions, 1.3, Products::complete, cycle));
  const SweepRow yes = sweepPass(fuel, rowSpec(conditions, 1.3, Products::six, cycle));
  const SweepRow full = sweepPass(fuel, rowSpec(conditions, 1.3, Products::full, cycle));
  EXPECT_TRUE(std::isinf(no.inputs[kInputIndex]));
  for (const SweepRow* row : {&no, &yes, &full}) {
    EXPECT_TRUE(row->valid) << row->notes;
    EXPECT_EQ(row->notes.find("heat enters"), std::string::npos) << row->notes;
  }
  EXPECT_EQ(no.T2, yes.T2);
  EXPECT_NE(full.T2, yes.T2);
  CycleState s = stateOne(fuel, 1.3, 10.0, 300.0);
  compressChargeIsentropically(s, fuel.properties, fuel.species);
  EXPECT_EQ(no.T2, s.T2);
  const eq::FuelFormula formula = fuelFormula(fuel);
  const eq::Compression c = eq::compressIsentropically(formula, eq::frozenCharge(formula, s.charge), 300.0, s.V1, s.V2);
  EXPECT_EQ(full.T2, c.T2);
  conditions.isentropic_compression = false;
  conditions.compression_index = 1.3;
  const SweepRow polytropic = sweepPass(fuel, rowSpec(conditions, 1.3, Products::complete, cycle));
  EXPECT_NE(polytropic.notes.find("heat enters during compression"), std::string::npos) << polytropic.notes;
}

// The flame alone, r = 1 at 1 atm and 298.15 K, phi 1, at constant pressure:
// the full products' adiabatic flame temperature within 2 K of 2225 K, the
// published values of methane-air lying from 2223 to 2226 K.
TEST(Flame, MethaneAirAtOneAtmosphere) {
  CycleInputs conditions;
  conditions.P1 = 101325.0;
  conditions.T1 = 298.15;
  conditions.compression_ratio = 1.0;
  conditions.constant_pressure = true;
  for (bool isentropic : {false, true}) {
    conditions.isentropic_compression = isentropic;
    const SweepRow row = sweepPass(sweepFuel("METHANE"), rowSpec(conditions, 1.0, Products::full));
    ASSERT_TRUE(row.valid) << row.notes;
    EXPECT_EQ(row.T2, 298.15);
    EXPECT_NEAR(row.T3, 2225.0, 2.0);
  }
}

}  // namespace
}  // namespace adiabat
