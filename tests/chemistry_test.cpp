// Unit tests of the combustion chemistry: PROPS and PAREQ6. The rest:
// chemistry_tables_test.cpp (PRDCTS, the Kp tables and INTANG, QUART and the
// bisection) and chemistry_shifting_test.cpp (the shifting equilibrium, the
// entropy, fuels with oxygen atoms and the bisection replayed).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "numeric/bisection.h"
#include "chemistry/chemistry.h"
#include "chemistry/dissociation.h"
#include "tests/chemistry_cases.h"
#include "tests/element_balances.h"

namespace adiabat {
namespace {

using namespace chemistry_cases;

// ---------------------------------------------------------------- PROPS

struct PureSpeciesCase {
  SpeciesIndex species;
  double T;
};
void PrintTo(const PureSpeciesCase& c, std::ostream* os) {
  const char* label = kSpeciesLabels[c.species];
  *os << (label[0] == ' ' ? label + 1 : label) << " at " << c.T << " K";
}

class PropsPureSpecies : public ::testing::TestWithParam<PureSpeciesCase> {};

// A pure species: cv is the slope of u (a central difference over +-0.5 K),
// and at 0 K u is the species' energy constant.
TEST_P(PropsPureSpecies, HeatCapacityIsTheSlopeOfTheEnergy) {
  const PureSpeciesCase c = GetParam();
  SpeciesVector x{};
  x[c.species] = 1.0;
  double cv = 0.0, u = 0.0;
  PROPS(kInitialSpeciesData, x, c.T, cv, u);
  if (c.T == 0.0) {
    EXPECT_EQ(u, kInitialSpeciesData.row[c.species][kE]);
    return;
  }
  const double dT = 0.5;
  double cv_hi, u_hi, cv_lo, u_lo;
  PROPS(kInitialSpeciesData, x, c.T + dT, cv_hi, u_hi);
  PROPS(kInitialSpeciesData, x, c.T - dT, cv_lo, u_lo);
  expectRelative(cv, (u_hi - u_lo) / (2.0 * dT), 1e-6, "cv against du/dT");
  EXPECT_GT(cv, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Species, PropsPureSpecies,
    ::testing::Values(PureSpeciesCase{kCO2, 0.0}, PureSpeciesCase{kCO, 0.0}, PureSpeciesCase{kH2O, 0.0},
                      PureSpeciesCase{kH2, 0.0}, PureSpeciesCase{kO2, 0.0}, PureSpeciesCase{kN2, 0.0},
                      PureSpeciesCase{kCO2, 2500.0}, PureSpeciesCase{kCO, 1800.0},
                      PureSpeciesCase{kH2O, 300.0}, PureSpeciesCase{kH2, 3000.0},
                      PureSpeciesCase{kO2, 1000.0}, PureSpeciesCase{kN2, 700.0}),
    [](const ::testing::TestParamInfo<PureSpeciesCase>& info) {
      std::string label = kSpeciesLabels[info.param.species];
      label.erase(0, label.find_first_not_of(' '));
      return label + "At" + nameOf(info.param.T) + "K";
    });

TEST(Props, CarbonDioxideAtZeroKelvinHoldsTheTableValues) {
  SpeciesVector x{};
  x[kCO2] = 1.0;
  double cv = 0.0, u = 0.0;
  PROPS(kInitialSpeciesData, x, 0.0, cv, u);
  EXPECT_EQ(u, -393640000.0);  // -3.9364e8, which single precision holds exactly
  EXPECT_EQ(cv, R * (single(3.0959f) - 1.0));
}

TEST(Props, AllFractionsZeroLeaveOnlyTheSubtractedOne) {
  const SpeciesVector x{};
  for (double T : {0.0, 298.0, 1500.0, 2500.0}) {
    double cv = 0.0, u = 0.0;
    PROPS(kInitialSpeciesData, x, T, cv, u);
    EXPECT_EQ(u, -(R * T)) << "T = " << T;
    EXPECT_EQ(cv, -R) << "T = " << T;
  }
}

TEST(Props, FractionsSummingToTwoExceedTwiceTheNormalisedMixture) {
  const SpeciesVector air = {0.0, 0.0, 0.0, 0.0, 0.21, 0.79, 0.0};
  const SpeciesVector products = {0.116, 0.008, 0.138, 0.002, 0.005, 0.731, 0.0};
  for (const SpeciesVector& x : {air, products}) {
    SpeciesVector doubled;
    for (int i = 0; i < kSpeciesCount; ++i) doubled[i] = 2.0 * x[i];
    for (double T : {300.0, 2400.0}) {
      double cv1 = 0.0, u1 = 0.0, cv2 = 0.0, u2 = 0.0;
      PROPS(kInitialSpeciesData, x, T, cv1, u1);
      PROPS(kInitialSpeciesData, doubled, T, cv2, u2);
      expectRelative(u2 - 2.0 * u1, R * T, 1e-9, "u excess");
      expectRelative(cv2 - 2.0 * cv1, R, 1e-9, "cv excess");
    }
  }
}

// The fuel's row of the table given (a vapour's, made up) behaves as every
// species' does: its cv is the slope of its u, and a charge of fuel and air
// mixes ideally, its u and cv the fraction-weighted sums of the pure
// species'; air alone does not see the row.
TEST(Props, TheFuelRowOfTheTableGivenMixesAsTheOthers) {
  SpeciesData data = kInitialSpeciesData;
  const double fuel_row[kColumnCount] = {-2.0e8, 5.0, 1.0e-3, -2.0e-7, 1.0e-11};
  std::copy(fuel_row, fuel_row + kColumnCount, data.row[kHC]);
  auto pure = [&](int species, double T, double& cv, double& u) {
    SpeciesVector x{};
    x[species] = 1.0;
    PROPS(data, x, T, cv, u);
  };
  const double fuel = 0.0165;  // about a stoichiometric petrol charge's share
  const SpeciesVector charge = {0.0, 0.0, 0.0, 0.0, 0.21 * (1.0 - fuel), 0.79 * (1.0 - fuel), fuel};
  const SpeciesVector air = {0.0, 0.0, 0.0, 0.0, 0.21, 0.79, 0.0};
  for (double T : {300.0, 600.0, 900.0}) {
    SCOPED_TRACE(testing::Message() << T << " K");
    double cv = 0.0, u = 0.0, cv_hi = 0.0, u_hi = 0.0, cv_lo = 0.0, u_lo = 0.0;
    pure(kHC, T, cv, u);
    pure(kHC, T + 0.5, cv_hi, u_hi);
    pure(kHC, T - 0.5, cv_lo, u_lo);
    EXPECT_GT(cv, 0.0);
    expectRelative(cv, u_hi - u_lo, 1e-6, "the fuel's cv against du/dT");
    double cv_sum = 0.0, u_sum = 0.0;
    for (int i = 0; i < kSpeciesCount; ++i) {
      if (charge[i] == 0.0) continue;
      pure(i, T, cv, u);
      cv_sum += charge[i] * cv;
      u_sum += charge[i] * u;
    }
    PROPS(data, charge, T, cv, u);
    expectRelative(u, u_sum, 1e-12, "the charge's u");
    expectRelative(cv, cv_sum, 1e-12, "the charge's cv");
    double cv_air = 0.0, u_air = 0.0;
    PROPS(data, air, T, cv, u);
    PROPS(kInitialSpeciesData, air, T, cv_air, u_air);
    EXPECT_EQ(u, u_air);
    EXPECT_EQ(cv, cv_air);
  }
}

// --------------------------------------------------------------- PAREQ6

class Pareq6Rules : public ::testing::TestWithParam<DissociationCase> {};

// Each way to a sound CO2 amount keeps every element balance and both
// equilibria: QUART's root to its own tolerance, a bracketed root to rounding.
TEST_P(Pareq6Rules, BalancesAndEquilibriaHoldOnTheRootTaken) {
  const DissociationCase c = GetParam();
  Dissociated d(c);
  EXPECT_EQ(d.rule, c.rule);
  EXPECT_TRUE(d.report.rejections.empty());
  expectElementBalances(c.fuel, c.phi, d.amounts);
  expectEquilibria(c, d.amounts, c.rule == RootRule::accepted ? 1e-6 : 1e-12);
  double sum = 0.0;
  for (int i = 0; i < 6; ++i) {
    EXPECT_GT(d.amounts[i], 0.0) << kSpeciesLabels[i];
    sum += d.x[i];
  }
  EXPECT_NEAR(sum, 1.0, 1e-14);
  EXPECT_EQ(d.x[kHC], 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Mixtures, Pareq6Rules,
    ::testing::Values(
        DissociationCase{"OctaneStoichiometric", kOctane, 1.0, 2500.0, 250.0},
        DissociationCase{"OctaneLean", kOctane, 0.8, 2500.0, 250.0},
        DissociationCase{"OctaneHot", kOctane, 1.0, 3000.0, 150.0},
        DissociationCase{"OctaneAtTheTableEnd", kOctane, 1.0, 4000.0, 50.0},
        DissociationCase{"MethaneRich", kMethane, 1.1, 2600.0, 40.0},
        // Newton from nC does not settle; QUART's own bisection finds the root.
        DissociationCase{"OctaneRichQuartBisection", kOctane, 1.3, 2150.0, 250.0},
        // Newton from nC settles below 0, or on a step that is not a number.
        DissociationCase{"OctaneRichNewtonBelowZero", kOctane, 1.3, 2500.0, 250.0, RootRule::bracketedOutside},
        DissociationCase{"MethaneRichNewtonBelowZero", kMethane, 1.3, 2800.0, 28.0, RootRule::bracketedOutside},
        DissociationCase{"OctaneNewtonNotANumber", kOctane, 1.0, 1200.0, 250.0, RootRule::bracketedOutside},
        DissociationCase{"PetrolLeanCoolNewtonNotANumber", kPetrol, 0.6, 1100.0, 30.0,
                         RootRule::bracketedOutside},
        // Newton's root lies in [0, nC] but the oxygen balance gives H2 below 0.
        DissociationCase{"OctaneLeanCoolUnbalanced", kOctane, 0.5, 1300.0, 250.0,
                         RootRule::bracketedUnbalanced}),
    [](const ::testing::TestParamInfo<DissociationCase>& info) { return std::string(info.param.name); });

TEST(Pareq6, RichestRatioCanBurnAllCarbonToCarbonMonoxide) {
  // phi nC = 2 stoich_o2: the oxygen makes CO and nothing else.
  Dissociated d({"MethaneRichest", kMethane, 4.0, 3000.0, 5.0});
  EXPECT_EQ(d.rule, RootRule::accepted);
  expectElementBalances(kMethane, 4.0, d.amounts);
  EXPECT_EQ(d.amounts[kCO2], 0.0);
  EXPECT_NEAR(d.amounts[kCO], 1.0, 1e-15);
  EXPECT_NEAR(d.amounts[kH2], 2.0, 1e-15);
  EXPECT_EQ(d.amounts[kO2], 0.0);
}

TEST(Pareq6, OctaneAt2500KStoichiometricAndLean) {
  RecordingReport report;
  SpeciesVector x1, x08;
  double n1 = 0.0, n08 = 0.0;
  PAREQ6(kOctane, 2500.0, 250.0, 1.0, report, x1, n1);
  PAREQ6(kOctane, 2500.0, 250.0, 0.8, report, x08, n08);

  const double co2 = x1[kCO2] * n1;
  EXPECT_GT(co2, 7.0);
  EXPECT_LT(co2, 8.0);
  EXPECT_NEAR(x1[kCO2], 0.12, 0.005);
  EXPECT_NEAR(x1[kN2], 0.73, 0.005);
  EXPECT_GT(x1[kCO], 0.0);
  EXPECT_GT(x1[kO2], 0.0);

  // Leaner: the root moves towards nC and more than 3 kmol O2 remain.
  EXPECT_GT(x08[kCO2] * n08, co2);
  EXPECT_LT(x08[kCO2] * n08, 8.0);
  EXPECT_GT(x08[kO2] * n08, 3.0);
  EXPECT_TRUE(report.rejections.empty());
}

// Dissociation takes up heat and makes more gas: the products hold more
// kmol, more CO and more O2 the hotter they are and the larger their volume
// (the lower their pressure), lean, stoichiometric or rich, with the
// balances and both equilibria holding between the tables' temperatures as
// on them. Cool and dense, a lean mixture burns as PRDCTS burns it.
TEST(Pareq6, DissociationGrowsWithTemperatureAndAsThePressureFalls) {
  const double temperatures[] = {2000.0, 2345.6, 2700.0, 3200.0};
  const double volumes[] = {50.0, 210.0, 800.0};
  for (double phi : {0.8, 0.95, 1.2}) {
    double n[4][3], co[4][3], o2[4][3];
    for (int t = 0; t < 4; ++t) {
      for (int v = 0; v < 3; ++v) {
        const DissociationCase c{"", kOctane, phi, temperatures[t], volumes[v]};
        SCOPED_TRACE(testing::PrintToString(c));
        Dissociated d(c);
        EXPECT_TRUE(d.report.rejections.empty());
        expectElementBalances(c.fuel, phi, d.amounts);
        expectEquilibria(c, d.amounts, d.rule == RootRule::accepted ? 1e-6 : 1e-12);
        n[t][v] = d.nprod;
        co[t][v] = d.amounts[kCO];
        o2[t][v] = d.amounts[kO2];
        if (t > 0) {
          EXPECT_GT(n[t][v], n[t - 1][v]) << "hotter";
          EXPECT_GT(co[t][v], co[t - 1][v]) << "hotter";
          EXPECT_GT(o2[t][v], o2[t - 1][v]) << "hotter";
        }
        if (v > 0) {
          EXPECT_GT(n[t][v], n[t][v - 1]) << "larger";
          EXPECT_GT(co[t][v], co[t][v - 1]) << "larger";
          EXPECT_GT(o2[t][v], o2[t][v - 1]) << "larger";
        }
      }
    }
  }
  for (double phi : {0.8, 0.95}) {
    SCOPED_TRACE(testing::Message() << "phi " << phi << " at 1100 K in 5 m3");
    Dissociated d({"", kOctane, phi, 1100.0, 5.0});
    SpeciesVector x;
    double nprod = 0.0;
    PRDCTS(kOctane, phi, x, nprod);
    const SpeciesVector complete = amountsOf(x, nprod);
    for (int i = 0; i < kSpeciesCount; ++i)
      expectRelative(d.amounts[i], complete[i], 1e-8, oxygenIn(kOctane, phi), kSpeciesLabels[i]);
  }
}

struct RangeCase {
  double T;
  bool reported;
};
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.T << " K: " << (c.reported ? "" : "not ") << "reported"; }

class Pareq6Range : public ::testing::TestWithParam<RangeCase> {};

TEST_P(Pareq6Range, ReportsATemperatureOutsideTheTablesOnce) {
  const RangeCase c = GetParam();
  for (const FuelProperties& fuel : {kOctane, kHydrogen}) {
    RecordingReport report;
    SpeciesVector x;
    x.fill(kNaN);
    double nprod = kNaN;
    PAREQ6(fuel, c.T, 250.0, 1.0, report, x, nprod);
    if (c.reported) {
      ASSERT_EQ(report.out_of_range.size(), 1u);
      EXPECT_EQ(report.out_of_range[0], c.T);
    } else {
      EXPECT_TRUE(report.out_of_range.empty());
    }
    // The results follow all the same.
    EXPECT_FALSE(std::isnan(nprod));
    EXPECT_EQ(x[kHC], 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Temperatures, Pareq6Range,
                         ::testing::Values(RangeCase{1099.9, true}, RangeCase{1100.0, false},
                                           RangeCase{2500.0, false}, RangeCase{4000.0, false},
                                           RangeCase{4000.1, true}, RangeCase{500.0, true},
                                           RangeCase{6000.0, true}),
                         [](const ::testing::TestParamInfo<RangeCase>& info) {
                           return nameOf(info.param.T) + (info.param.reported ? "KReported" : "KNotReported");
                         });

TEST(Pareq6, NotANumberTemperatureIsNotARangeRecord) {
  RecordingReport report;
  SpeciesVector x;
  double nprod = 0.0;
  PAREQ6(kOctane, kNaN, 250.0, 1.0, report, x, nprod);
  EXPECT_TRUE(report.out_of_range.empty());
}

// Methane at its richest ratio, 2500 K, 500 m3: Newton settles above nC and
// the balance in the CO amount is 0 at y = nC, so nothing is bracketed.
const DissociationCase kRejected{"MethaneRichestRejected", kMethane, 4.0, 2500.0, 500.0, RootRule::rejected};

TEST(Pareq6, RootOutsideWithNothingBracketedIsReportedAndReplaced) {
  Dissociated d(kRejected);
  EXPECT_EQ(d.rule, RootRule::rejected);
  ASSERT_EQ(d.report.rejections.size(), 1u);
  const RejectedRoot& r = d.report.rejections[0];
  EXPECT_EQ(r.T, 2500.0);
  EXPECT_EQ(r.nC, 1.0);
  const KpValues kp = lookupKp(2500.0);
  EXPECT_EQ(r.kp.kp1, kp.kp1);
  EXPECT_EQ(r.kp.kp2, kp.kp2);
  EXPECT_EQ(r.kp.ln_kp1, kp.ln_kp1);
  EXPECT_EQ(r.kp.ln_kp2, kp.ln_kp2);
  EXPECT_GT(r.root, 1.0);
  // The quartic handed over is the one solved: QUART from nC gives the same root.
  double again = kNaN;
  QUART(r.coef, again, r.nC);
  EXPECT_EQ(again, r.root);
  EXPECT_EQ(r.coef[4], -((2.0 * (2.0 * 2.0 / 4.0 - 3.0) + 4.0) * 1.0 * 1.0 * 1.0));

  // Going on with 0.99 * nC: CO is about 0.01 * nC.
  EXPECT_EQ(r.substitute, 0.9900000095367432);
  EXPECT_NEAR(d.amounts[kCO2], single(0.99f), 1e-12);
  EXPECT_NEAR(d.amounts[kCO], 1.0 - single(0.99f), 1e-12);
  EXPECT_EQ(d.x[kHC], 0.0);
}

// Benzene at its richest ratio, 1300 K, 500 m3: Newton's root lies in [0, nC]
// and loses oxygen, and nothing is bracketed: the root stays, unreported.
TEST(Pareq6, UnbalancedRootWithNothingBracketedStays) {
  Dissociated d({"BenzeneRichest", kBenzene, 2.5, 1300.0, 500.0});
  EXPECT_EQ(d.rule, RootRule::keptUnbalanced);
  EXPECT_TRUE(d.report.rejections.empty());
  EXPECT_GT(d.amounts[kCO2], 0.0);
  EXPECT_LE(d.amounts[kCO2], 6.0);
  expectRelative(d.amounts[kCO2] + d.amounts[kCO], 6.0, 1e-12, "C balance");
}

// The amounts once all carbon is CO2: no CO, no H2, O2 from the surplus.
void expectAllCarbonBurnt(const FuelProperties& fuel, double phi, const SpeciesVector& x, double nprod) {
  const double nC = fuel.carbon_atoms, nH = fuel.hydrogen_atoms;
  const double surplus = (nC + 0.25 * nH) * 2.0 / phi - (nC + 0.5 * nH);
  const SpeciesVector a = amountsOf(x, nprod);
  EXPECT_EQ(x[kCO], 0.0);
  EXPECT_EQ(x[kH2], 0.0);
  EXPECT_NEAR(a[kCO2], nC, 1e-12);
  EXPECT_NEAR(a[kH2O], 0.5 * nH, 1e-12);
  EXPECT_NEAR(a[kO2], std::max(0.0, 0.5 * (surplus - nC)), 1e-12);
  EXPECT_NEAR(a[kN2], (nC + 0.25 * nH) * k376 / phi, 1e-12);
  for (double v : x) EXPECT_TRUE(std::isfinite(v));
}

// Octane, phi 0.8, 1100 K, 250 m3: the quartic vanishes at nC in double
// precision, and the surplus oxygen covers all carbon as CO2.
TEST(Pareq6, RootEqualToCarbonAtomsLeavesNoCarbonMonoxide) {
  Dissociated d({"OctaneLeanCool", kOctane, 0.8, 1100.0, 250.0});
  EXPECT_EQ(d.rule, RootRule::accepted);
  EXPECT_TRUE(d.report.rejections.empty());
  EXPECT_TRUE(d.report.out_of_range.empty());
  expectAllCarbonBurnt(kOctane, 0.8, d.x, d.nprod);
  EXPECT_NEAR(d.x[kO2] * d.nprod, 3.125, 1e-12);
}

// Built-in fuels from phi 0.3 to the richest ratio each can burn (step 0.05),
// 250 K to 4000 K, 0.5 m3 to 500 m3: whatever rule PAREQ6 takes, no amount is
// below 0 and the carbon, hydrogen and oxygen balances hold. Only at the
// richest ratio, where the balance in the CO amount is 0 at y = nC, can a
// root be rejected or kept unbalanced, and there the amounts are not sound.
TEST(Pareq6, AmountsAndBalancesHoldOverTheWholeRange) {
  const FuelProperties fuels[] = {kMethane, makeFuel(3.0, 8.0, 5.0), kOctane, kPetrol, kBenzene};
  long states = 0, unsound = 0;
  for (const FuelProperties& fuel : fuels) {
    const double nC = fuel.carbon_atoms, nH = fuel.hydrogen_atoms;
    for (int i = 0;; ++i) {
      const double phi = 0.3 + i * 0.05;
      if (phi * nC > 2.0 * fuel.stoich_o2) break;
      const bool richest = phi * nC == 2.0 * fuel.stoich_o2;
      for (int k = 0; k <= 75; ++k) {
        const double T = 250.0 + 50.0 * k;
        for (double V : {0.5, 5.0, 50.0, 500.0}) {
          SCOPED_TRACE(testing::Message() << "nC " << nC << " nH " << nH << " phi " << phi << " T " << T << " V "
                                          << V);
          ++states;
          Dissociated d({"", fuel, phi, T, V});
          if (d.rule == RootRule::rejected || d.rule == RootRule::keptUnbalanced) {
            EXPECT_TRUE(richest);
            ++unsound;
            continue;
          }
          const SpeciesVector& a = d.amounts;
          for (int s = 0; s < 6; ++s) ASSERT_GE(a[s], 0.0) << kSpeciesLabels[s];
          const double oxygen = oxygenIn(fuel, phi);
          ASSERT_LE(std::fabs((a[kCO2] + a[kCO]) - nC), 1e-12 * nC);
          ASSERT_LE(std::fabs((2.0 * a[kH2O] + 2.0 * a[kH2]) - nH), 1e-12 * nH);
          ASSERT_LE(std::fabs((2.0 * a[kCO2] + a[kCO] + a[kH2O] + 2.0 * a[kO2]) - oxygen), 1e-12 * oxygen);
        }
      }
    }
  }
  EXPECT_GT(states, 80000);
  EXPECT_LT(unsound, states / 100);
}

class Pareq6CarbonFree : public ::testing::TestWithParam<DissociationCase> {};

TEST_P(Pareq6CarbonFree, WaterEquilibriumAndBalancesHold) {
  const DissociationCase c = GetParam();
  RecordingReport report;
  SpeciesVector x;
  double nprod = 0.0;
  PAREQ6(c.fuel, c.T, c.V, c.phi, report, x, nprod);
  EXPECT_TRUE(report.rejections.empty());
  EXPECT_TRUE(report.out_of_range.empty());

  const SpeciesVector a = amountsOf(x, nprod);
  const double nH = c.fuel.hydrogen_atoms;
  EXPECT_EQ(x[kCO2], 0.0);
  EXPECT_EQ(x[kCO], 0.0);
  EXPECT_EQ(x[kHC], 0.0);
  for (int i = kH2O; i <= kN2; ++i) EXPECT_GT(a[i], 0.0) << kSpeciesLabels[i];
  expectRelative(2.0 * a[kH2O] + 2.0 * a[kH2], nH, 1e-9, "H balance");
  expectRelative(a[kH2O] + 2.0 * a[kO2], 0.25 * nH * 2.0 / c.phi, 1e-9, "O balance");
  expectRelative(a[kN2], 0.25 * nH * k376 / c.phi, 1e-12, "N2");

  const KpValues kp = lookupKp(c.T);
  const double k3 = kp.kp2 / kp.kp1;
  const double atm = c.fuel.n_fuel * R * c.T / (c.V * 101300.0);
  expectRelative(a[kH2O] / (a[kH2] * std::sqrt(a[kO2] * atm)), k3, 1e-9, "K3");
}

INSTANTIATE_TEST_SUITE_P(
    Mixtures, Pareq6CarbonFree,
    ::testing::Values(DissociationCase{"Lean", kHydrogen, 0.8, 2500.0, 250.0},
                      DissociationCase{"Stoichiometric", kHydrogen, 1.0, 2800.0, 100.0},
                      DissociationCase{"Rich", kHydrogen, 1.25, 2500.0, 250.0},
                      DissociationCase{"VeryRichHot", kHydrogen, 2.0, 3600.0, 50.0},
                      DissociationCase{"LeanCool", kHydrogen, 0.6, 1500.0, 250.0}),
    [](const ::testing::TestParamInfo<DissociationCase>& info) { return std::string(info.param.name); });

TEST(Pareq6CarbonFree, OutOfRangeIsStillReported) {
  RecordingReport report;
  SpeciesVector x;
  double nprod = 0.0;
  PAREQ6(kHydrogen, 900.0, 250.0, 0.9, report, x, nprod);
  ASSERT_EQ(report.out_of_range.size(), 1u);
  EXPECT_EQ(report.out_of_range[0], 900.0);
  EXPECT_TRUE(report.rejections.empty());
  for (double v : x) EXPECT_TRUE(std::isfinite(v));
  expectRelative(2.0 * x[kH2O] * nprod + 2.0 * x[kH2] * nprod, 2.0, 1e-12, "H balance");
}

}  // namespace
}  // namespace adiabat
