// The gas exchange (exchange/): the blowdown's isentrope, the residual the
// exhaust stroke leaves, the intake's mixing on each model's data, and the
// iteration of whole cycles, on a cycle of its own.
#include "exchange/exchange.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "exchange/gases.h"
#include "fuel/blend.h"
#include "fuel/fuel.h"

namespace adiabat {
namespace {

namespace ex = exchange;

ex::Setting throttled(double P_exhaust = 101325.0) {
  ex::Setting s;
  s.P_intake = 40000.0;
  s.T_intake = 300.0;
  s.P_exhaust = P_exhaust;
  s.compression_ratio = 9.0;
  s.egr = 0.1;
  return s;
}

equilibrium::FuelFormula formulaOf(const Fuel& fuel) {
  const FuelProperties& f = fuel.properties;
  return {f.carbon_atoms, f.hydrogen_atoms, f.oxygen_atoms, f.lcv, f.molar_mass,
          {fuel.e[0], fuel.e[1], fuel.e[2], fuel.e[3]}};
}

// Both models' sides of one charge, behind the same calls.
template <class Check>
void forEachSide(const char* name, double phi, const ex::Setting& setting, Check check) {
  Fuel fuel;
  ASSERT_TRUE(takeLibraryFuel(name, fuel));
  check(ex::SixSpeciesGas(fuel.properties, fuel.species, phi, setting), fuel, "six-species");
  check(ex::FullGas(fuel.properties, formulaOf(fuel), phi, setting), fuel, "full");
}

// The blowdown holds the burned gas's entropy per kmol: s(T_e, P_e) = s(T4,
// P4); to the exhaust's own pressure it leaves T4 as it is, and the gas ends
// cooler the further it expands.
TEST(Blowdown, HoldsTheBurnedGasEntropy) {
  for (const char* name : {"PETROL", "METHANE"}) {
    for (double phi : {0.8, 1.0, 1.3}) {
      forEachSide(name, phi, throttled(), [&](const auto& gas, const Fuel&, const char* model) {
        SCOPED_TRACE(std::string(name) + " " + model + " phi " + std::to_string(phi));
        double previous = 0.0;
        for (double P4 : {150000.0, 300000.0, 600000.0}) {
          const ex::StateFour four{1700.0, P4};
          const std::optional<double> T_e = gas.exhaustTemperature(four);
          ASSERT_TRUE(T_e);
          const double s4 = gas.burnedEntropy(four.T, four.P);
          EXPECT_NEAR(gas.burnedEntropy(*T_e, 101325.0), s4, 1e-12 * std::fabs(s4));
          EXPECT_LT(*T_e, four.T);
          if (previous > 0.0) {
            EXPECT_LT(*T_e, previous);  // a higher P4 expands further
          }
          previous = *T_e;
        }
        const std::optional<double> same = gas.exhaustTemperature({1700.0, 101325.0});
        ASSERT_TRUE(same);
        EXPECT_NEAR(*same, 1700.0, 1e-9);
      });
    }
  }
}

// The exhaust stroke leaves P_e V2 / (R T_e) of burned gas in V2, V2 = V1 / r
// of the cycle's own charge at T1: the residual fraction it gives holds that
// amount.
TEST(Residual, IsTheGasThatFillsTheClearanceVolume) {
  forEachSide("PETROL", 0.9, throttled(), [&](const auto& gas, const Fuel&, const char* model) {
    SCOPED_TRACE(model);
    const double R = std::string(model) == "full" ? 8314.462618 : single(8314.3f);
    for (double start : {0.0, 0.05, 0.2}) {
      const double T1 = 360.0, T_e = 1250.0;
      const double F = gas.residualAfter({1500.0, 200000.0}, T_e, start, T1);
      const double V2 = gas.volumeOne(start, T1) / 9.0;
      const double n_residual = gas::burnedAmount(gas.residualGas(F));
      EXPECT_NEAR(n_residual * R * T_e, 101325.0 * V2, 1e-12 * 101325.0 * V2) << start;
    }
  });
}

// The intake's mixing: U1 + P1 (V1 - V2) = U_residual(T_e) + H_intake(T_i).
// The energies add species by species, so with every part at one T the
// balance is R T (n_residual - n1 / r), the flow and piston work alone; with
// the exhaust at the intake's pressure and temperature, the residual that
// fills V2 mixes into a charge at T_i; a hot residual warms the charge above
// T_i but not to its own temperature; the mixture found meets the balance.
TEST(Mixing, ConservesTheEnergyOfTheIntakeAndTheResidual) {
  forEachSide("PETROL", 0.9, throttled(), [&](const auto& gas, const Fuel& fuel, const char* model) {
    SCOPED_TRACE(model);
    const bool full = std::string(model) == "full";
    const double R = full ? 8314.462618 : single(8314.3f);
    const double MLCV = fuel.properties.molar_mass * fuel.properties.lcv * 1000.0;
    for (double F : {0.02, 0.08, 0.2}) {
      const double T = 300.0;
      const double n1 = gas.volumeOne(F, T) * 40000.0 / (R * T);
      const double n_residual = gas::burnedAmount(gas.residualGas(F));
      const double expected = R * T * (n_residual - n1 / 9.0);
      EXPECT_NEAR(gas.mixingBalance(F, T, T), expected, 1e-9 * MLCV) << F;
      const std::optional<double> T1 = gas.mixtureTemperature(F, 1300.0, 300.0);
      ASSERT_TRUE(T1);
      EXPECT_GT(*T1, 300.0);
      EXPECT_LT(*T1, 1300.0);
      EXPECT_LE(std::fabs(gas.mixingBalance(F, 1300.0, *T1)), 1e-9 * MLCV) << F;
    }
  });
  // Exhaust and intake at one pressure and temperature: nothing to mix.
  ex::Setting even = throttled(40000.0);
  forEachSide("PETROL", 0.9, even, [&](const auto& gas, const Fuel&, const char* model) {
    SCOPED_TRACE(model);
    const ex::StateFour four{1500.0, 200000.0};
    const double F = ex::settledResidual(gas, four, 300.0, 0.0, 0.05, 300.0);
    const std::optional<double> T1 = gas.mixtureTemperature(F, 300.0, 310.0);
    ASSERT_TRUE(T1);
    EXPECT_NEAR(*T1, 300.0, 1e-9 * 300.0);
  });
}

// The full rows' intake at 298.15 K carries the fuel's calorific value at
// constant pressure: its enthalpy, as the mixing balance holds it (U1 + P1
// (V1 - V2) less the balance with no residual), less the enthalpy of its
// complete combustion's products at 298.15 K is M LCV, to 1e-9 of it, for
// fuels with and without oxygen and lean and rich of stoichiometric air.
TEST(Mixing, TheFullIntakeCarriesTheCalorificValueAtConstantPressure) {
  namespace eq = equilibrium;
  for (const char* name : {"PETROL", "METHANE", "ETHANOL", "METHANOL"}) {
    Fuel fuel;
    ASSERT_TRUE(takeSweepFuel(name, fuel));
    const eq::FuelFormula formula = formulaOf(fuel);
    const FuelProperties& f = fuel.properties;
    const double MLCV = f.n_fuel * (f.molar_mass * f.lcv * 1000.0);
    for (double phi : {0.7, 1.0}) {
      SCOPED_TRACE(std::string(name) + " phi " + std::to_string(phi));
      ex::Setting setting = throttled();
      setting.egr = 0.0;
      setting.T_intake = 298.15;
      const ex::FullGas gas(f, formula, phi, setting);
      const double T = setting.T_intake;
      const eq::Charge charge = eq::chargeOf(formula, gas.charge(0.0), T);
      const double V1 = gas.volumeOne(0.0, T);
      const double H_intake = (charge.U + setting.P_intake * (V1 - V1 / setting.compression_ratio)) -
                              gas.mixingBalance(0.0, 1000.0, T);
      const double o2 = f.n_fuel * formula.stoichO2() / phi;
      const double H_products = f.n_fuel * (formula.carbon * eq::enthalpy(eq::kCO2, T) +
                                            0.5 * formula.hydrogen * eq::enthalpy(eq::kH2O, T)) +
                                (o2 - f.n_fuel * formula.stoichO2()) * eq::enthalpy(eq::kO2, T) +
                                o2 * eq::nitrogenPerOxygen() * eq::enthalpy(eq::kN2, T);
      EXPECT_NEAR(H_intake - H_products, MLCV, 1e-9 * MLCV);
    }
  }
}

// A cycle of its own for the iteration: its exhaust temperature rises with
// T1 and falls with the residual, the residual it leaves follows V2 / T_e.
struct ModelGas {
  double slope = 0.1;  // dT_e/dF of the cycle, K per unit
  double intakeTemperature() const { return 300.0; }
  std::optional<double> exhaustTemperature(ex::StateFour four) const { return four.T; }
  double residualAfter(ex::StateFour, double T_e, double F, double T1) const {
    return 0.5 * (T1 / T_e) * (1.0 + 0.3 * F) / 9.0 * 10.0;
  }
  std::optional<double> mixtureTemperature(double F, double T_e, double) const {
    return 300.0 + F * (T_e - 300.0) * 0.6;
  }
};

TEST(Iteration, ConvergesOnTheCyclesFixedPointEndingWhole) {
  const ModelGas gas;
  int near = 0, whole = 0;
  double last_F = -1.0, last_T1 = -1.0;
  bool last_whole = false;
  const auto cycle = [&](double F, double T1, bool is_whole) {
    (is_whole ? whole : near) += 1;
    last_F = F;
    last_T1 = T1;
    last_whole = is_whole;
    return std::optional<ex::StateFour>(ex::StateFour{1400.0 + 0.4 * T1 - 600.0 * F, 300000.0});
  };
  const ex::Outcome out = ex::iterate(
      gas, [&](double F, double T1) { return cycle(F, T1, false); },
      [&](double F, double T1) { return cycle(F, T1, true); });
  ASSERT_EQ(out.end, ex::End::converged);
  EXPECT_TRUE(last_whole);
  EXPECT_EQ(whole, 1);
  EXPECT_EQ(out.cycles, near + whole);
  EXPECT_LT(out.cycles, 10);
  EXPECT_EQ(out.last.residual, last_F);
  EXPECT_EQ(out.last.T1, last_T1);
  // The row's cycle reproduces its residual, and its T1 is the mixture's.
  const double T_e = out.last.T_exhaust;
  EXPECT_NEAR(gas.residualAfter({}, T_e, last_F, last_T1), last_F, 1e-10);
  EXPECT_NEAR(*gas.mixtureTemperature(last_F, T_e, 0.0), last_T1, 1e-6);
}

// A cycle whose residual never settles stops after the most cycles, the last
// of them whole; one without a state 4 is tried whole before the iteration
// stops.
TEST(Iteration, StopsWithItsReasonNeverHangs) {
  struct Drifting : ModelGas {
    double residualAfter(ex::StateFour, double, double F, double) const { return F + 1e-3; }
  } drifting;
  int whole = 0;
  const auto state4 = [](double, double) { return std::optional<ex::StateFour>(ex::StateFour{1400.0, 300000.0}); };
  const ex::Outcome drifted = ex::iterate(drifting, state4, [&](double F, double T1) {
    ++whole;
    return state4(F, T1);
  });
  EXPECT_EQ(drifted.end, ex::End::notConverged);
  EXPECT_EQ(drifted.cycles, ex::kMostCycles);
  EXPECT_EQ(whole, 1);
  whole = 0;
  const ex::Outcome none = ex::iterate(
      ModelGas{}, [](double, double) { return std::optional<ex::StateFour>(); },
      [&](double, double) {
        ++whole;
        return std::optional<ex::StateFour>();
      });
  EXPECT_EQ(none.end, ex::End::noCycle);
  EXPECT_EQ(none.cycles, 2);
  EXPECT_EQ(whole, 1);
}

}  // namespace
}  // namespace adiabat
