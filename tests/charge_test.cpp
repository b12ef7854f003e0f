// Burned gas in the charge (gas/charge.h): the burned gas of a fuel and
// ratio, the mass fractions as fresh-mixture equivalents, and every product
// model's products of a charge that holds it, checked by their element
// balances against the fresh mixture's.
#include "gas/charge.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "equilibrium/combustion.h"
#include "fuel/blend.h"
#include "fuel/fuel.h"
#include "pass/pass.h"
#include "tests/support.h"

namespace adiabat {
namespace {

namespace eq = equilibrium;

// The sweep's fuels: the library, the alcohols and the named blends.
std::vector<Fuel> sweepFuels() {
  std::vector<Fuel> fuels;
  for (const char* name : {"METHANE", "PROPANE", "OCTANE", "PETROL", "BENZENE", "ETHANOL", "METHANOL", "E10", "E85",
                           "M15"}) {
    Fuel fuel;
    EXPECT_TRUE(takeSweepFuel(name, fuel)) << name;
    fuels.push_back(fuel);
  }
  return fuels;
}

// Atoms of C, H, O and N in a burned gas.
struct Atoms {
  double C, H, O, N;
};
Atoms atomsOf(const gas::BurnedGas& g) {
  return {g[gas::kCO2] + g[gas::kCO], 2.0 * g[gas::kH2O] + 2.0 * g[gas::kH2],
          2.0 * g[gas::kCO2] + g[gas::kCO] + g[gas::kH2O] + 2.0 * g[gas::kO2], 2.0 * g[gas::kN2]};
}
// Of n kmol of fuel with its air (s/phi)(O2 + 3.76 N2).
Atoms freshAtoms(const FuelProperties& f, double phi, double n) {
  return {n * f.carbon_atoms, n * f.hydrogen_atoms, n * (f.oxygen_atoms + 2.0 * f.stoich_o2 / phi),
          n * (2.0 * single(3.76f) * f.stoich_o2 / phi)};
}
void expectSameAtoms(const Atoms& a, const Atoms& b, double tolerance) {
  EXPECT_NEAR(a.C, b.C, tolerance * b.C) << "C";
  EXPECT_NEAR(a.H, b.H, tolerance * b.H) << "H";
  EXPECT_NEAR(a.O, b.O, tolerance * b.O) << "O";
  EXPECT_NEAR(a.N, b.N, tolerance * b.N) << "N";
}

const double kRatios[] = {0.5, 0.7, 0.9, 1.0, 1.0 + 1e-9, 1.05, 1.2, 1.5, 2.0, 2.5, 3.0};

// Lean and stoichiometric, complete combustion; rich, no O2 and CO and H2 in
// the water-gas equilibrium at 3.5: every element of the fuel and its air,
// no amount below 0.
TEST(BurnedGas, HoldsTheElementsOfItsFuelAndAirInItsRule) {
  for (const Fuel& fuel : sweepFuels()) {
    const FuelProperties& f = fuel.properties;
    for (double phi : kRatios) {
      if (tooRich(f, phi)) continue;
      SCOPED_TRACE(fuel.label + " phi " + std::to_string(phi));
      const gas::BurnedGas g = gas::burnedGasPerFuel(f, phi);
      for (double n : g) EXPECT_GE(n, 0.0);
      expectSameAtoms(atomsOf(g), freshAtoms(f, phi, 1.0), 1e-13);
      if (phi <= 1.0) {
        EXPECT_EQ(g[gas::kCO], 0.0);
        EXPECT_EQ(g[gas::kH2], 0.0);
        if (phi == 1.0) {
          EXPECT_LE(g[gas::kO2], 1e-13 * f.stoich_o2);
        }
      } else if (g[gas::kCO2] > 0.0) {
        EXPECT_EQ(g[gas::kO2], 0.0);
        const double K = (g[gas::kCO2] * g[gas::kH2]) / (g[gas::kCO] * g[gas::kH2O]);
        EXPECT_NEAR(K, 3.5, 1e-11 * 3.5);
      } else {
        // The richest ratio: all carbon as CO, the oxygen with it, none left for water.
        EXPECT_NEAR(g[gas::kCO], f.carbon_atoms, 1e-14 * f.carbon_atoms);
        EXPECT_LE(g[gas::kH2O], 1e-13 * f.hydrogen_atoms);
      }
    }
  }
}

// The rich rule's CO is the positive root of its quadratic, taken so that
// no like numbers are subtracted: next to phi = 1, where the CO left is a
// small difference of large amounts, it still meets the quadratic to the
// last digits, rises from 0 smoothly with phi - 1 (in proportion to it), and
// the quadratic's other branch (a very rich benzene, whose linear term
// turns negative) keeps every amount within its bounds.
TEST(BurnedGas, TheRichRootIsThePositiveOneInItsStableForm) {
  for (const char* name : {"PETROL", "METHANE", "BENZENE", "METHANOL"}) {
    Fuel fuel;
    ASSERT_TRUE(takeSweepFuel(name, fuel));
    const FuelProperties& f = fuel.properties;
    double previous_ratio = 0.0;
    for (double d : {1e-12, 1e-10, 1e-8, 1e-6, 1e-4}) {
      const double phi = 1.0 + d;
      const gas::BurnedGas g = gas::burnedGasPerFuel(f, phi);
      const double a = (f.oxygen_atoms + 2.0 * f.stoich_o2 / phi) - 2.0 * f.carbon_atoms;
      const double b = 0.5 * f.hydrogen_atoms - a;
      const double y = g[gas::kCO];
      ASSERT_GT(y, 0.0) << name << " " << d;
      // (C - y)(b - y) = K y (a + y), to the rounding of its terms.
      const double left = (f.carbon_atoms - y) * (b - y), right = 3.5 * y * (a + y);
      EXPECT_NEAR(left, right, 1e-12 * std::fabs(f.carbon_atoms * b) + 1e-9 * right) << name << " " << d;
      // CO in proportion to phi - 1 as it goes to 0.
      const double ratio = y / d;
      if (previous_ratio > 0.0) {
        EXPECT_NEAR(ratio, previous_ratio, 1e-3 * previous_ratio) << name << " " << d;
      }
      previous_ratio = ratio;
    }
  }
  Fuel benzene;
  ASSERT_TRUE(takeSweepFuel("BENZENE", benzene));
  const FuelProperties& f = benzene.properties;
  for (double phi : {2.0, 2.2, 2.4}) {
    ASSERT_FALSE(tooRich(f, phi));
    const double a = (f.oxygen_atoms + 2.0 * f.stoich_o2 / phi) - 2.0 * f.carbon_atoms;
    ASSERT_LT(3.5 * a + f.carbon_atoms + 0.5 * f.hydrogen_atoms - a, 0.0) << "the quadratic's linear term";
    const gas::BurnedGas g = gas::burnedGasPerFuel(f, phi);
    for (double n : g) EXPECT_GE(n, 0.0) << phi;
    EXPECT_NEAR((g[gas::kCO2] * g[gas::kH2]) / (g[gas::kCO] * g[gas::kH2O]), 3.5, 1e-11) << phi;
  }
}

// The mass fractions count fresh-mixture equivalents: b / (1 + b) is the
// burned gas's mass fraction 1 - (1 - F_r)(1 - F_e), the residual's share
// gives back F_r, and no burned gas is exactly none.
TEST(BurnedGas, MassFractionsCountFreshMixtureEquivalents) {
  for (double F_r : {0.0, 0.01, 0.1, 0.25, 0.49}) {
    for (double F_e : {0.0, 0.05, 0.2, 0.49}) {
      const double b = gas::burnedEquivalents(F_r, F_e);
      EXPECT_NEAR(b / (1.0 + b), gas::burnedMassFraction(F_r, F_e), 1e-15) << F_r << " " << F_e;
      EXPECT_NEAR(gas::residualFraction(gas::residualEquivalents(F_r, F_e), F_e), F_r, 1e-15) << F_r << " " << F_e;
    }
  }
  EXPECT_EQ(gas::burnedEquivalents(0.0, 0.0), 0.0);
  const gas::ChargeComposition none = gas::chargeWithBurnedGas(1.0, 0.9, 0.0, gas::BurnedGas{1.0, 2.0, 3.0, 4.0, 5.0, 6.0});
  EXPECT_EQ(none.burned_fuel, 0.0);
  for (double n : none.burned) EXPECT_EQ(n, 0.0);
}

// A pass with residual gas and EGR holds b kmol of fuel's worth of burned gas
// beside the fresh charge, whose elements are b times the fresh mixture's;
// its products, complete or dissociated, at constant volume or pressure,
// hold (1 + b) times them; and each model's full charge and products hold the
// same. With none, every figure is the fresh charge's to the bit.
TEST(ChargeWithBurnedGas, EveryModelsProductsHoldTheWholeCharge) {
  for (const Fuel& fuel : sweepFuels()) {
    const FuelProperties& f = fuel.properties;
    const eq::FuelFormula formula{f.carbon_atoms, f.hydrogen_atoms, f.oxygen_atoms, f.lcv, f.molar_mass,
                                  {fuel.e[0], fuel.e[1], fuel.e[2], fuel.e[3]}};
    for (double phi : {0.7, 1.0, 1.3}) {
      if (tooRich(f, phi)) continue;
      for (const auto& [F_r, F_e] : {std::pair{0.1, 0.0}, {0.0, 0.2}, {0.15, 0.1}}) {
        for (bool dissociation : {false, true}) {
          for (bool constant_pressure : {false, true}) {
            SCOPED_TRACE(fuel.label + " phi " + std::to_string(phi) + " F_r " + std::to_string(F_r) + " F_e " +
                         std::to_string(F_e) + (dissociation ? " yes" : " no") + (constant_pressure ? " P" : " V"));
            CycleInputs in;
            in.P1 = 1e5;
            in.T1 = 350.0;
            in.compression_ratio = 9.0;
            in.compression_index = 1.3;
            in.phi = phi;
            in.dissociation = dissociation;
            in.constant_pressure = constant_pressure;
            in.residual_fraction = F_r;
            in.egr_fraction = F_e;
            adiabat_test::CountingReport report;
            CycleState s;
            runPass(in, f, fuel.species, report, s);
            ASSERT_EQ(report.trouble(), 0);
            const double b = gas::burnedEquivalents(F_r, F_e);
            EXPECT_NEAR(s.charge.burned_fuel, b, 1e-15 * b);
            expectSameAtoms(atomsOf(s.charge.burned), freshAtoms(f, phi, b), 1e-12);
            gas::BurnedGas products{};
            for (int j = 0; j < gas::kBurnedSpeciesCount; ++j) products[j] = s.x_products[j] * s.n_products;
            expectSameAtoms(atomsOf(products), freshAtoms(f, phi, 1.0 + b), 1e-12);
            if (dissociation || constant_pressure) continue;
            // The full model's charge and its products at the same state 2.
            const eq::Charge charge = eq::chargeOf(formula, s.charge, s.T2);
            const eq::Charge fresh = eq::chargeOf(formula, phi, s.T2);
            for (int e = 0; e < eq::kElementCount; ++e) {
              if (fresh.b[e] != 0.0) {
                EXPECT_NEAR(charge.b[e], (1.0 + b) * fresh.b[e], 1e-12 * charge.b[e]) << e;
              }
            }
            const eq::Combustion burnt = eq::burnConstantVolume(charge, s.V2, eq::combustionStart(charge, s.T2, s.V2, false));
            ASSERT_TRUE(burnt.products.ok());
            const eq::ElementAmounts held = eq::elementAmounts(burnt.products.n);
            for (int e = 0; e < eq::kElementCount; ++e) {
              if (charge.b[e] != 0.0) {
                EXPECT_NEAR(held[e], charge.b[e], 1e-12 * charge.b[e]) << e;
              }
            }
          }
        }
      }
    }
  }
}

TEST(ChargeWithBurnedGas, NoneIsTheFreshChargeToTheBit) {
  Fuel fuel;
  ASSERT_TRUE(takeLibraryFuel("PETROL", fuel));
  for (bool dissociation : {false, true}) {
    for (bool constant_pressure : {false, true}) {
      for (double phi : {0.8, 1.0, 1.25}) {
        CycleInputs in;
        in.phi = phi;
        in.dissociation = dissociation;
        in.constant_pressure = constant_pressure;
        CycleInputs zero = in;
        zero.residual_fraction = 0.0;
        zero.egr_fraction = 0.0;
        adiabat_test::CountingReport ra, rb;
        CycleState a, b;
        const CombustionSteps sa = runPass(in, fuel.properties, fuel.species, ra, a);
        const CombustionSteps sb = runPass(zero, fuel.properties, fuel.species, rb, b);
        EXPECT_EQ(sa.first + sa.second, sb.first + sb.second);
        EXPECT_EQ(a.T3, b.T3);
        EXPECT_EQ(a.P3, b.P3);
        EXPECT_EQ(a.V3, b.V3);
        EXPECT_EQ(a.n_charge, b.n_charge);
        EXPECT_EQ(a.n_products, b.n_products);
        EXPECT_EQ(a.x_products, b.x_products);
        EXPECT_EQ(a.x_charge, b.x_charge);
        EXPECT_EQ(b.charge.burned_fuel, 0.0);
      }
    }
  }
}

}  // namespace
}  // namespace adiabat
