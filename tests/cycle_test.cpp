// Fuel derivation, charge preparation and the combustion solution.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "fuel/fuel.h"
#include "pass/pass.h"
#include "tests/support.h"

namespace adiabat {
namespace {

// Exact equality is meant: the table holds floats widened to double, so 41.3 reads back as
// 41.29999923706055. Near 2.4e8 neighbouring floats are 16 apart, which is why the H2O constant
// ends in 992. Retyping a value as a double literal would fail here.
TEST(SpeciesTable, HoldsSinglePrecisionValues) {
  EXPECT_EQ(R, 8314.2998046875);
  EXPECT_EQ(kInitialSpeciesData.row[kH2O][kE], -239224992.0);
  EXPECT_EQ(kInitialSpeciesData.row[kCO2][kE], static_cast<double>(-3.9364e8f));
  // The fuel's row stays zero until takeLibraryFuel fills it in the Fuel's own copy of the table.
  for (double value : kInitialSpeciesData.row[kHC]) EXPECT_EQ(value, 0.0);
  EXPECT_EQ(findLibraryFuel("METHANE ")->e[1], 41.29999923706055);
  EXPECT_EQ(findLibraryFuel("OCTANE  ")->e[3], 2.2199999875738285e-05);
  EXPECT_EQ(findLibraryFuel("PETROL  ")->aux_value, 2.200000039920269e-07);
  EXPECT_EQ(findLibraryFuel("BENZENE ")->aux_value, 2.870000059829181e-07);
}

TEST(FuelLibrary, NamesMatchAllEightCharacters) {
  EXPECT_NE(findLibraryFuel("PETROL  "), nullptr);
  // Case and the position of blanks both count, and "PETROL-9" differs from a real entry only in
  // its last two characters, so a comparison cut short at six would wrongly accept it. An
  // all-blank name finds nothing.
  for (const char* name : {"petrol  ", " PETROL ", "PETROL-9", "        "}) EXPECT_EQ(findLibraryFuel(name), nullptr);
}

// The derived coefficients are compared bit for bit, so even reordering the arithmetic of the
// derivation can fail this test.
TEST(FuelDerivation, LibraryFuels) {
  struct Case {
    const char* name;
    double molar_mass, stoich_o2;
    double hc_row[5];
  } cases[] = {
      {"METHANE ", 16.0, 2.0,
       {-65826916.4328414, 1.9357372458007505, 0.004967345441858629, -1.2388295394855055e-06,
        1.623708645903701e-10}},
      {"PETROL  ", 113.0, 12.25,
       {-156071358.26009774, -0.2989668707773916, 0.042577247431036726, -1.5876261667918722e-05,
        2.549823801789085e-09}},
  };
  for (const Case& c : cases) {
    Fuel library;
    ASSERT_TRUE(takeLibraryFuel(c.name, library));
    const SpeciesData& species = library.species;
    EXPECT_EQ(library.properties.molar_mass, c.molar_mass) << c.name;
    EXPECT_EQ(library.properties.stoich_o2, c.stoich_o2) << c.name;
    EXPECT_EQ(library.energy_constant, c.hc_row[0]) << c.name;
    for (int k = 0; k < kColumnCount; ++k) EXPECT_EQ(species.row[kHC][k], c.hc_row[k]) << c.name << " " << k;
    // Covers the rows ahead of kHC, byte by byte: taking a fuel may write the fuel's row and must
    // leave those before it as they were. It relies on kHC coming after the other species it
    // guards.
    EXPECT_EQ(std::memcmp(species.row, kInitialSpeciesData.row, sizeof species.row[0] * kHC), 0);
  }
}

using adiabat_test::CountingReport;

// One pass of a library fuel, as the dialogue runs it.
struct Pass {
  CycleState state;
  FuelProperties fuel;
  SpeciesData species = kInitialSpeciesData;
  CombustionSteps steps;
  CountingReport report;

  // Runs the whole pass during construction, so a test reads state, steps and report straight
  // away. The name must be a library entry padded with blanks to eight characters.
  Pass(const char* name, double P1, double T1, double ratio, double index, bool constant_pressure, double phi,
       bool dissociation) {
    Fuel library;
    takeLibraryFuel(name, library);
    fuel = library.properties;
    // Replaces the initial table, whose fuel row is zero, with the one holding this fuel's
    // coefficients; runPass needs it in place.
    species = library.species;
    CycleInputs inputs;
    inputs.P1 = P1;
    inputs.T1 = T1;
    inputs.compression_ratio = ratio;
    inputs.compression_index = index;
    inputs.constant_pressure = constant_pressure;
    inputs.phi = phi;
    inputs.dissociation = dissociation;
    steps = runPass(inputs, fuel, species, report, state);
  }
};

// Worked per 1 kmol of fuel: 2 kmol of O2 at 4.76 kmol of air each, over phi 1, gives 9.52 of air
// and 10.52 of charge. V1 = nRT/P is then 10.52 * 8314.3 * 300 / 1e5, about 262.4 m3.
TEST(Charge, MethaneAtCR8OneBar300K) {
  Pass pass("METHANE ", 100000.0, 300.0, 8.0, 1.3, false, 1.0, false);
  const CycleState& s = pass.state;
  double n_air = 2.0 * 4.760000228881836 / 1.0;
  EXPECT_EQ(s.n_air, n_air);
  EXPECT_EQ(s.n_charge, n_air + 1.0);
  EXPECT_EQ(s.V1, (n_air + 1.0) * 8314.2998046875 * 300.0 / 100000.0);
  EXPECT_NEAR(s.V1, 262.4, 0.1);
  EXPECT_EQ(s.x_charge[kO2], n_air * 0.20999999344348907 / (n_air + 1.0));
  EXPECT_EQ(s.x_charge[kN2], n_air * 0.7900000214576721 / (n_air + 1.0));
  EXPECT_EQ(s.x_charge[kHC], 1.0 / (n_air + 1.0));
  // The exponent is written 1.3 - 1.0 because in doubles that is not the same number as 0.3, and
  // the comparison is exact. 8^0.3 is about 1.866, which takes 300 K to about 560 K.
  EXPECT_EQ(s.T2, std::pow(8.0, 1.3 - 1.0) * 300.0);
  EXPECT_EQ(s.P2, std::pow(8.0, 1.3) * 100000.0);
  EXPECT_NEAR(s.T2, 560.0, 1.0);
  EXPECT_NEAR(s.P2, 14.93e5, 0.01e5);
}

// Burned gas in the charge (residual or recirculated) adds its own amounts
// beside the fuel and the air: each species' kmol, the fresh charge's held,
// and the elements of both; without it the charge is the fresh one, bit for bit.
TEST(Charge, BurnedGasIsHeldBesideTheFuelAndTheAir) {
  Fuel library;
  takeLibraryFuel("PETROL  ", library);
  const FuelProperties& fuel = library.properties;
  const gas::ChargeComposition fresh{1.0, 0.9, {}};
  gas::ChargeComposition diluted = fresh;
  diluted.burned = {0.8, 0.1, 0.85, 0.05, 0.15, 5.0};  // kmol of CO2, CO, H2O, H2, O2, N2
  const SixSpeciesCharge a = sixSpeciesCharge(fuel, fresh), b = sixSpeciesCharge(fuel, diluted);
  // Air follows from the fuel and phi alone, so burned gas must not change it by even one bit.
  EXPECT_EQ(b.n_air, a.n_air);
  double burned = 0.0;
  for (double n : diluted.burned) burned += n;
  // The burned amounts add up to 6.95 kmol. From here on the tolerances are relative to the total,
  // since summing and converting through mole fractions both round.
  EXPECT_NEAR(b.n_charge, a.n_charge + burned, 1e-14 * b.n_charge);
  // Turns a mole fraction back into kmol. Fractions of the two charges can't be compared directly,
  // as their totals differ.
  const auto kmol = [](const SixSpeciesCharge& c, int j) { return c.x[j] * c.n_charge; };
  // The fresh charge has none of these species, so what is found is the burned gas alone; O2 and
  // N2 below have the air's share added.
  for (int j = kCO2; j <= kH2; ++j) EXPECT_NEAR(kmol(b, j), diluted.burned[j], 1e-14 * b.n_charge);
  EXPECT_NEAR(kmol(b, kO2), kmol(a, kO2) + diluted.burned[kO2], 1e-14 * b.n_charge);
  EXPECT_NEAR(kmol(b, kN2), kmol(a, kN2) + diluted.burned[kN2], 1e-14 * b.n_charge);
  EXPECT_NEAR(kmol(b, kHC), 1.0, 1e-14);
  // Carbon: the fuel's and the burned gas's.
  EXPECT_NEAR(kmol(b, kCO2) + kmol(b, kCO) + kmol(b, kHC) * fuel.carbon_atoms, fuel.carbon_atoms + 0.9, 1e-12);

  // A pass with no burned gas holds the composition it was given: 1 kmol of
  // fuel at its ratio, and the charge of that composition.
  Pass pass("PETROL  ", 100000.0, 300.0, 8.0, 1.3, false, 0.9, false);
  EXPECT_EQ(pass.state.charge.fuel, 1.0);
  EXPECT_EQ(pass.state.charge.phi, 0.9);
  EXPECT_EQ(pass.state.n_charge, a.n_charge);
  EXPECT_EQ(pass.state.x_charge, a.x);
  const gas::ChargeState two = endOfCompression(pass.state);
  EXPECT_EQ(two.T, pass.state.T2);
  EXPECT_EQ(two.V, pass.state.V2);
  EXPECT_EQ(two.P, pass.state.P2);
}

// The step counts are pinned exactly, so a change to the starting estimate, the derivative or the
// tolerance shows here even when T3 stays in its band. Only constant pressure with dissociation
// takes steps in the second loop.
TEST(Combustion, StoichiometricMethaneAtCR8InEachMode) {
  struct Case {
    bool constant_pressure, dissociation;
    int first_steps, second_steps;
    double t3_low, t3_high;
  } cases[] = {
      {false, false, 2, 0, 3000.0, 3100.0},
      {true, false, 3, 0, 2500.0, 2600.0},
      {false, true, 10, 0, 2800.0, 2900.0},
      {true, true, 3, 6, 2400.0, 2500.0},
  };
  for (const Case& c : cases) {
    Pass pass("METHANE ", 100000.0, 300.0, 8.0, 1.3, c.constant_pressure, 1.0, c.dissociation);
    const CycleState& s = pass.state;
    SCOPED_TRACE(testing::Message() << "constant pressure " << c.constant_pressure << ", dissociation "
                                    << c.dissociation);
    EXPECT_EQ(pass.steps.first, c.first_steps);
    EXPECT_EQ(pass.steps.second, c.second_steps);
    EXPECT_GT(s.T3, c.t3_low);
    EXPECT_LT(s.T3, c.t3_high);
    EXPECT_EQ(pass.report.out_of_range + pass.report.trouble(), 0);
    EXPECT_EQ(s.x_products[kHC], 0.0);
    if (c.constant_pressure) {
      EXPECT_EQ(s.P3, s.P2);
      // One CO2 and two H2O replace one CH4 and two O2, so without dissociation the kmol don't
      // change and volume grows as temperature: about 2520 K over 560 K gives 4.5.
      EXPECT_NEAR(s.expansion_ratio, c.dissociation ? 4.4 : 4.5, 0.05);
    } else {
      // In bar. At fixed volume and equal kmol pressure rises with temperature: 14.93 * 3000 / 560
      // is about 80. Dissociation lowers T3 and so the pressure.
      EXPECT_NEAR(s.P3 * 1e-5, c.dissociation ? 77.0 : 80.0, 0.7);
    }
    if (c.dissociation) {
      EXPECT_GT(s.x_products[kCO], 0.0);
      EXPECT_GT(s.x_products[kH2], 0.0);
      EXPECT_GT(s.x_products[kO2], 0.0);
    } else {
      // Complete combustion: 1 CO2 and 2 H2O, plus 3.76 N2 for each of the 2 O2, 10.52 kmol in
      // all.
      EXPECT_EQ(s.n_products, 3.0 + 2.0 * 3.759999990463257);
    }
  }
}

TEST(Combustion, StartingEstimate) {
  // A non-finite charge energy stops the first step: T3 stays at the estimate.
  struct Case {
    double phi, rise;
  } cases[] = {{1.0, 2500.0}, {1.5, 3400.0}, {0.5, 1250.0}};
  for (const Case& c : cases) {
    Pass pass("METHANE ", 100000.0, 300.0, 8.0, 1.3, false, c.phi, false);
    // Starts from a finished pass so that T2 and the charge are valid, then solves again with only
    // the energy spoiled. The separate report counts this second solve alone.
    CycleState s = pass.state;
    s.U_charge = std::nan("");
    CountingReport report;
    solveCombustion(s, pass.fuel, pass.species, report);
    // The rise is 2500 K per unit of phi, less 700 K per unit above 1: phi 1.5 gives 3750 - 350 =
    // 3400, and phi 0.5 gives 1250.
    EXPECT_EQ(s.T3, c.phi * 2500.0 + s.T2 - (c.phi > 1.0 ? (c.phi - 1.0) * 700.0 : 0.0)) << c.phi;
    EXPECT_NEAR(s.T3 - s.T2, c.rise, 1e-9);
    EXPECT_EQ(report.not_converged, 1);
  }
}

TEST(Combustion, CorrectionOfExactlyTheToleranceGoesOn) {
  const double tolerance = single(0.1f);
  // The comparison is strict and takes the size of the correction, whatever its sign. NaN must
  // count as not converged, or a failed step would pass for a solution.
  for (double dT : {tolerance, -tolerance, 0.2, std::nan("")}) EXPECT_FALSE(correctionConverged(dT)) << dT;
  for (double dT : {std::nextafter(tolerance, 0.0), -std::nextafter(tolerance, 0.0), 0.0})
    EXPECT_TRUE(correctionConverged(dT)) << dT;
}

TEST(Combustion, LoopsStopAfterTheirHundredthStep) {
  // Products whose energy has no root: u = R T^2 / 1000 above a charge of
  // -1e9 J. Newton wanders without end; each loop stops at its 100th step.
  for (bool constant_pressure : {false, true}) {
    Pass pass("METHANE ", 100000.0, 300.0, 8.0, 1.3, constant_pressure, 1.0, false);
    SpeciesData species = pass.species;
    // Only the rows before the fuel's are replaced. With kA at 1 the linear term cancels the RT
    // between enthalpy and internal energy, leaving the T^2 term from kB.
    for (int j = 0; j < kHC; ++j) {
      species.row[j][kE] = 0.0;
      species.row[j][kA] = 1.0;
      species.row[j][kB] = 1.0e-3;
      species.row[j][kC] = species.row[j][kD] = 0.0;
    }
    CycleState state = pass.state;
    // Both energies are set so that the same body serves constant volume and constant pressure.
    state.U_charge = state.H_charge = -1.0e9;
    CountingReport report;
    const CombustionSteps steps = solveCombustion(state, pass.fuel, species, report);
    EXPECT_EQ(steps.first, 100) << constant_pressure;
    EXPECT_EQ(report.not_converged, 1) << constant_pressure;
  }
}

TEST(Combustion, AbsurdInputsEndWithoutHanging) {
  // Zero to a negative power is infinite, and infinity times a T1 of 0 is NaN, so T2 is already
  // NaN before combustion starts. The loops have to end on that instead of running on.
  Pass volume("METHANE ", 100000.0, 0.0, 0.0, -5.0, false, 1.0, true);
  EXPECT_GE(volume.report.not_converged, 1);
  Pass pressure("METHANE ", 100000.0, 0.0, 0.0, -5.0, true, 1.0, true);
  EXPECT_GE(pressure.report.not_converged, 2);  // the second loop runs after a failed first one
  EXPECT_EQ(pressure.steps.second, 1);
}

TEST(Combustion, EndStateThatIsNotPhysicalIsReported) {
  struct Case {
    const char* what;
    bool constant_pressure, dissociation;
    double phi;
    int not_physical;
  } cases[] = {
      {"stoichiometric, constant volume", false, false, 1.0, 0},
      {"stoichiometric, constant pressure with dissociation", true, true, 1.0, 0},
      // Very rich: Newton settles where the products' cv is below 0.
      {"very rich, constant volume", false, false, 2.75, 1},
      {"very rich, constant pressure", true, false, 2.95, 1},
      {"very rich with dissociation, constant volume", false, true, 2.3, 1},
  };
  for (const Case& c : cases) {
    Pass pass("METHANE ", 100000.0, 300.0, 8.0, 1.3, c.constant_pressure, c.phi, c.dissociation);
    EXPECT_EQ(pass.report.not_physical, c.not_physical) << c.what;
    // Ordinary mixtures must raise no other report either; for the very rich ones only the
    // not_physical count is fixed.
    if (c.not_physical == 0) {
      EXPECT_EQ(pass.report.not_converged + pass.report.rejected, 0) << c.what;
    }
  }
}

// Built-in fuels from phi 0.5 to 3.0, both modes, with and without
// dissociation: an end state that nothing was reported about lies between 0
// and 4000 K. The flagged passes are docs/accuracy.md's figure: 92 of the 980, all
// at phi 2.3 or richer.
TEST(Combustion, UnreportedEndStatesLieInTheModelsRange) {
  int passes = 0, flagged = 0;
  double leanest_flagged = INFINITY;
  for (const FuelEntry& entry : kFuelLibrary) {
    for (int i = 0; i <= 50; ++i) {
      // Computed from the index so that rounding doesn't build up along the sweep; the 1e-9
      // allowed on 2.3 at the end covers what remains.
      const double phi = 0.5 + 0.05 * i;
      for (bool constant_pressure : {false, true}) {
        for (bool dissociation : {false, true}) {
          Pass pass(entry.name, 100000.0, 300.0, 8.0, 1.3, constant_pressure, phi, dissociation);
          // Asked after the pass has run because it needs the derived fuel properties. Skipped
          // ratios stay out of the count, and as the answer depends on fuel and phi only, passes
          // drop out four at a time: 980 is 245 pairs by four.
          if (tooRich(pass.fuel, phi)) continue;
          ++passes;
          const CountingReport& r = pass.report;
          if (r.rejected + r.not_converged + r.not_physical > 0) {
            ++flagged;
            leanest_flagged = std::min(leanest_flagged, phi);
            continue;
          }
          EXPECT_GT(pass.state.T3, 0.0) << entry.name << " phi " << phi;
          EXPECT_LT(pass.state.T3, 4000.0) << entry.name << " phi " << phi;
        }
      }
    }
  }
  EXPECT_EQ(passes, 980);
  EXPECT_EQ(flagged, 92);
  EXPECT_GE(leanest_flagged, 2.3 - 1e-9);
}

// The limit is one oxygen atom per carbon atom. Methane at phi 4 gets 2 / 4 = 0.5 kmol of O2, just
// enough to turn its carbon into CO, and the limit itself is still accepted. Hydrogen has no
// carbon, so even phi 100 is not too rich.
TEST(Combustion, TooRichRatios) {
  FuelProperties methane;
  methane.carbon_atoms = 1.0;
  methane.stoich_o2 = 2.0;
  EXPECT_FALSE(tooRich(methane, 4.0));
  EXPECT_TRUE(tooRich(methane, 4.0000001));
  FuelProperties hydrogen;
  hydrogen.hydrogen_atoms = 2.0;
  hydrogen.stoich_o2 = 0.5;
  EXPECT_FALSE(tooRich(hydrogen, 100.0));
}

}  // namespace
}  // namespace adiabat
