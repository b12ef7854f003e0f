// Unit tests of the combustion chemistry: PRDCTS, the Kp tables and INTANG,
// QUART and the bisection.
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

// --------------------------------------------------------------- PRDCTS

struct CompleteCombustionCase {
  // Also becomes the test's name suffix, so it may hold only letters, digits and underscores and
  // must differ from case to case.
  const char* name;
  FuelProperties fuel;
  double phi;
  double amounts[6];  // CO2, CO, H2O, H2, O2, N2 in kmol per kmol of fuel
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of its
// type; otherwise a failing case prints as raw bytes.
void PrintTo(const CompleteCombustionCase& c, std::ostream* os) {
  *os << c.name << ": ";
  printFuel(c.fuel, os);
  *os << " at phi " << c.phi;
}

class PrdctsAmounts : public ::testing::TestWithParam<CompleteCombustionCase> {};

// PRDCTS returns mole fractions and a total, so each amount is rebuilt as x[i] * nprod before it
// is compared with the table.
TEST_P(PrdctsAmounts, GivesTheCompleteCombustionAmounts) {
  const CompleteCombustionCase c = GetParam();
  SpeciesVector x;
  double nprod = 0.0;
  PRDCTS(c.fuel, c.phi, x, nprod);

  double total = 0.0;
  for (double a : c.amounts) total += a;
  expectRelative(nprod, total, 1e-14, "nprod");
  // The tolerance is a share of the total, not of the species' own amount: several expected
  // amounts are 0, and a tolerance relative to them would be 0 too.
  for (int i = 0; i < 6; ++i) {
    EXPECT_LE(std::fabs(x[i] * nprod - c.amounts[i]), 1e-13 * total) << kSpeciesLabels[i];
  }
  EXPECT_EQ(x[kHC], 0.0);
  // H2 must be exactly zero unless the case expects some; the tolerance above would let a rounding
  // residue through.
  EXPECT_EQ(x[kH2] == 0.0, c.amounts[kH2] == 0.0);
}

// The amounts follow from the oxygen atoms, 2 s / phi. Methane at phi 1.2 gets 4 / 1.2 = 3.333:
// water takes 2, and the 1.333 left over one carbon give 0.333 CO2 and 0.667 CO. At phi 1.5 only
// 2.667 come in, fewer than the 3 that CO and full water need, so CO takes 1, water 1.667, and
// 0.333 H2 stays unburnt. Hydrogen at 1.25 gets 0.8, hence 0.8 H2O and 0.2 H2.
INSTANTIATE_TEST_SUITE_P(
    Mixtures, PrdctsAmounts,
    ::testing::Values(
        CompleteCombustionCase{"MethaneStoichiometric", kMethane, 1.0, {1.0, 0.0, 2.0, 0.0, 0.0, 2.0 * k376}},
        CompleteCombustionCase{"MethaneRich", kMethane, 1.2,
                               {1.0 - 2.0 / 3.0, 2.0 / 3.0, 2.0, 0.0, 0.0, 2.0 * k376 / 1.2}},
        CompleteCombustionCase{"MethaneLean", kMethane, 0.8, {1.0, 0.0, 2.0, 0.0, 0.5, 2.0 * k376 / 0.8}},
        CompleteCombustionCase{"OctaneStoichiometric", kOctane, 1.0, {8.0, 0.0, 9.0, 0.0, 0.0, 12.5 * k376}},
        // Beyond the CO limit: all carbon to CO, water gives up oxygen as H2.
        CompleteCombustionCase{"MethaneVeryRich", kMethane, 1.5,
                               {0.0, 1.0, 5.0 / 3.0, 1.0 / 3.0, 0.0, 2.0 * k376 / 1.5}},
        CompleteCombustionCase{"OctaneVeryRich", kOctane, 2.0, {0.0, 8.0, 4.5, 4.5, 0.0, 12.5 * k376 / 2.0}},
        CompleteCombustionCase{"HydrogenLean", kHydrogen, 0.8,
                               {0.0, 0.0, 1.0, 0.0, 0.125, 0.5 * k376 / 0.8}},
        CompleteCombustionCase{"HydrogenStoichiometric", kHydrogen, 1.0,
                               {0.0, 0.0, 1.0, 0.0, 0.0, 0.5 * k376}},
        CompleteCombustionCase{"HydrogenRich", kHydrogen, 1.25,
                               {0.0, 0.0, 0.8, 0.2, 0.0, 0.5 * k376 / 1.25}}),
    [](const ::testing::TestParamInfo<CompleteCombustionCase>& info) { return std::string(info.param.name); });

// Pins the sign bit as well as the value. -0.0 == 0.0 holds, so EXPECT_EQ alone cannot tell them
// apart; rearranging the subtraction in PRDCTS could change the sign without changing any amount.
TEST(Prdcts, StoichiometricCarbonMonoxideIsANegativeZero) {
  SpeciesVector x;
  double nprod = 0.0;
  PRDCTS(kMethane, 1.0, x, nprod);
  EXPECT_EQ(x[kCO], 0.0);
  EXPECT_TRUE(std::signbit(x[kCO]));
  EXPECT_FALSE(std::signbit(x[kO2]));
  // Exact equality fixes the order of summation and the single division per fraction: 1 CO2 + 2
  // H2O + 2 * 3.76 N2, with 3.76 carrying its single-precision rounding through k376.
  EXPECT_EQ(nprod, 3.0 + 2.0 * k376);
  EXPECT_EQ(x[kCO2], 1.0 / (3.0 + 2.0 * k376));
  EXPECT_EQ(x[kH2O], 2.0 / (3.0 + 2.0 * k376));
}

TEST(Prdcts, OctaneStoichiometricCarbonDioxideFraction) {
  SpeciesVector x;
  double nprod = 0.0;
  PRDCTS(kOctane, 1.0, x, nprod);
  const double total = ((8.0 + 9.0) + 12.5 * k376);
  EXPECT_EQ(nprod, total);
  EXPECT_EQ(x[kCO2], 8.0 / total);
}

// Exact comparisons are justified because doubling only changes a binary exponent: each amount and
// the total double without rounding, and their quotients stay the same to the bit. A factor such
// as 3 would need a tolerance.
TEST(Prdcts, AmountScalesWithFuelButFractionsDoNot) {
  FuelProperties two = kOctane;
  two.n_fuel = 2.0;
  for (double phi : {0.7, 1.0, 1.3, 2.0}) {
    SpeciesVector x1, x2;
    double n1 = 0.0, n2 = 0.0;
    PRDCTS(kOctane, phi, x1, n1);
    PRDCTS(two, phi, x2, n2);
    EXPECT_EQ(n2, 2.0 * n1) << "phi = " << phi;
    for (int i = 0; i < kSpeciesCount; ++i) EXPECT_EQ(x1[i], x2[i]) << "phi = " << phi;
  }
}

// The ratios reach each regime for the carbon fuels: lean, stoichiometric, CO beside CO2, and H2
// beside CO. The last begins where 2 s / phi falls below nC + nH / 2, at phi 4 / 3 for methane and
// 25 / 17 = 1.47 for octane, so 1.7 and 2.2 lie beyond it for both.
TEST(Prdcts, ElementBalancesHoldOnEveryBranch) {
  const FuelProperties fuels[] = {kMethane, kOctane, kHydrogen, makeFuel(7.0, 16.0, 11.0)};
  for (const FuelProperties& fuel : fuels) {
    for (double phi : {0.5, 0.9, 1.0, 1.1, 1.4, 1.7, 2.2}) {
      SpeciesVector x;
      double nprod = 0.0;
      PRDCTS(fuel, phi, x, nprod);
      const SpeciesVector a = amountsOf(x, nprod);
      for (int i = 0; i < kSpeciesCount; ++i) EXPECT_GE(a[i], 0.0) << "phi " << phi << " " << i;
      const double s = fuel.stoich_o2;
      // Scaled by the hydrogen atoms because kHydrogen has no carbon: the expected value is 0
      // there and would leave no tolerance.
      expectRelative(a[kCO2] + a[kCO], fuel.carbon_atoms, 1e-13, fuel.hydrogen_atoms, "C");
      expectRelative(2.0 * a[kH2O] + 2.0 * a[kH2], fuel.hydrogen_atoms, 1e-13, "H");
      expectRelative(2.0 * a[kCO2] + a[kCO] + a[kH2O] + 2.0 * a[kO2], 2.0 * s / phi, 1e-13, "O");
      expectRelative(a[kN2], s * k376 / phi, 1e-13, "N");
    }
  }
}

// ------------------------------------------------------ INTANG, lookup

struct InterpolationCase {
  double x;
  // One-based interval number passed in, the point at the interval's left end; 0 is accepted and
  // treated as 1.
  int start;
  double y;
  // Interval number INTANG leaves behind, from 1 to the number of points less 1.
  int index;
};
void PrintTo(const InterpolationCase& c, std::ostream* os) {
  *os << "x " << c.x << " from index " << c.start << ": y " << c.y << " at index " << c.index;
}

class IntangSmallTable : public ::testing::TestWithParam<InterpolationCase> {};

// INTANG reads and writes index: it is the search's starting point and then the interval used. y
// starts as NaN so that a result never written fails the comparison.
TEST_P(IntangSmallTable, SearchesForwardOnlyAndStaysInsideTheTable) {
  static const double xtab[] = {0.0, 1.0, 2.0, 4.0};
  static const double ytab[] = {0.0, 10.0, 30.0, 90.0};
  const InterpolationCase c = GetParam();
  double y = kNaN;
  int index = c.start;
  INTANG(xtab, ytab, 4, c.x, y, index);
  EXPECT_EQ(y, c.y);
  EXPECT_EQ(index, c.index);
}

// The uneven table makes a wrong interval visible. For x 1.5 from point 3 the line through (2, 30)
// and (4, 90) gives 30 - 0.5 * 30 = 15, where the interval holding 1.5 would give 20. For x 5 the
// same line gives 30 + 3 * 30 = 120.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntangSmallTable,
    ::testing::Values(InterpolationCase{0.5, 1, 5.0, 1},    // in the start interval
                      InterpolationCase{1.5, 1, 20.0, 2},   // one step forward
                      InterpolationCase{3.0, 1, 60.0, 3},   // two steps forward
                      InterpolationCase{2.0, 1, 30.0, 3},   // a grid point starts the next interval
                      InterpolationCase{4.0, 1, 90.0, 3},   // last point: last interval
                      InterpolationCase{5.0, 2, 120.0, 3},  // beyond: last interval extended
                      InterpolationCase{1.5, 3, 15.0, 3},   // start above: no backward search
                      InterpolationCase{-1.0, 1, -10.0, 1}, // below: first interval extended
                      InterpolationCase{0.5, 0, 5.0, 1}),   // start below point 1
    [](const ::testing::TestParamInfo<InterpolationCase>& info) {
      // The start is part of the name because the same x occurs with different starts, and
      // GoogleTest requires unique names.
      return "At" + nameOf(info.param.x) + "FromPoint" + std::to_string(info.param.start);
    });

// Both constants share one temperature column, so the index found for ln KP1 serves ln KP2 as it
// stands. One-based point 15 is array element 14; 2550 lies midway to the next point, hence the
// means.
TEST(Intang, SecondCallFromTheIndexLeftMakesNoSearchStep) {
  double y1 = 0.0, y2 = 0.0;
  int index = 1;
  INTANG(kKpTables.temperature, kKpTables.ln_kp1, kKpPoints, 2550.0, y1, index);
  EXPECT_EQ(index, 15);
  INTANG(kKpTables.temperature, kKpTables.ln_kp2, kKpPoints, 2550.0, y2, index);
  EXPECT_EQ(index, 15);
  EXPECT_NEAR(y1, 0.5 * (kKpTables.ln_kp1[14] + kKpTables.ln_kp1[15]), 1e-12);
  EXPECT_NEAR(y2, 0.5 * (kKpTables.ln_kp2[14] + kKpTables.ln_kp2[15]), 1e-12);
}

TEST(KpTables, HoldTheSinglePrecisionValues) {
  // This is a float widened to double: writing 20.4222 as a double would differ by about 7.5e-7
  // and fail.
  EXPECT_EQ(kKpTables.ln_kp2[0], 20.422199249267578);
  EXPECT_EQ(kKpTables.temperature[24], 3500.0);
  EXPECT_EQ(kKpTables.temperature[25], 4000.0);
  // Strictly rising temperatures keep the interpolation's interval widths nonzero and its forward
  // search meaningful.
  for (int i = 1; i < kKpPoints; ++i) {
    EXPECT_LT(kKpTables.temperature[i - 1], kKpTables.temperature[i]);
    EXPECT_LT(kKpTables.ln_kp1[i], kKpTables.ln_kp1[i - 1]);
    EXPECT_LT(kKpTables.ln_kp2[i], kKpTables.ln_kp2[i - 1]);
  }
}

struct GridPointCase {
  double T;
  int point;  // 1-based
};
void PrintTo(const GridPointCase& c, std::ostream* os) { *os << c.T << " K: point " << c.point; }

class LookupAtGridPoint : public ::testing::TestWithParam<GridPointCase> {};

// Equality to the bit: at a grid point the interpolation may add no rounding. Outside the table
// lookupKp holds the end values, unlike INTANG, which extends the end intervals as straight lines.
TEST_P(LookupAtGridPoint, GivesExactlyThePointValues) {
  const GridPointCase c = GetParam();
  const KpValues kp = lookupKp(c.T);
  EXPECT_EQ(kp.ln_kp1, kKpTables.ln_kp1[c.point - 1]);
  EXPECT_EQ(kp.ln_kp2, kKpTables.ln_kp2[c.point - 1]);
  EXPECT_EQ(kp.kp1, std::exp(kKpTables.ln_kp1[c.point - 1]));
  EXPECT_EQ(kp.kp2, std::exp(kKpTables.ln_kp2[c.point - 1]));
}

INSTANTIATE_TEST_SUITE_P(
    Temperatures, LookupAtGridPoint,
    ::testing::Values(GridPointCase{1100.0, 1}, GridPointCase{1200.0, 2}, GridPointCase{1300.0, 3},
                      GridPointCase{2000.0, 10}, GridPointCase{2500.0, 15}, GridPointCase{3400.0, 24},
                      GridPointCase{3500.0, 25}, GridPointCase{4000.0, 26},
                      // Outside the table: the end point values.
                      GridPointCase{1099.9, 1}, GridPointCase{300.0, 1}, GridPointCase{0.0, 1},
                      GridPointCase{-50.0, 1}, GridPointCase{-kInf, 1}, GridPointCase{4000.1, 26},
                      GridPointCase{6000.0, 26}, GridPointCase{kInf, 26}),
    [](const ::testing::TestParamInfo<GridPointCase>& info) {
      // nameOf spells out signs, points and infinities, as in "1099_9KGivesPoint1", since
      // GoogleTest refuses those characters in names.
      return nameOf(info.param.T) + "KGivesPoint" + std::to_string(info.param.point);
    });

struct MidpointCase {
  double T;
  int left;  // 1-based
};
void PrintTo(const MidpointCase& c, std::ostream* os) {
  *os << c.T << " K: between points " << c.left << " and " << c.left + 1;
}

class LookupBetweenPoints : public ::testing::TestWithParam<MidpointCase> {};

// The logarithm is what is interpolated linearly, so the constant itself is the geometric mean of
// the ends, not their average. The 3750 K case covers the last interval, 500 K wide, which code
// assuming 100 K steps would get wrong.
TEST_P(LookupBetweenPoints, GivesTheMeanOfTheIntervalEnds) {
  const MidpointCase c = GetParam();
  const KpValues kp = lookupKp(c.T);
  const int i = c.left - 1;
  const double ln1 = 0.5 * (kKpTables.ln_kp1[i] + kKpTables.ln_kp1[i + 1]);
  const double ln2 = 0.5 * (kKpTables.ln_kp2[i] + kKpTables.ln_kp2[i + 1]);
  EXPECT_NEAR(kp.ln_kp1, ln1, 1e-14);
  EXPECT_NEAR(kp.ln_kp2, ln2, 1e-14);
  EXPECT_EQ(kp.kp1, std::exp(kp.ln_kp1));
  EXPECT_EQ(kp.kp2, std::exp(kp.ln_kp2));
}

INSTANTIATE_TEST_SUITE_P(Temperatures, LookupBetweenPoints,
                         ::testing::Values(MidpointCase{1150.0, 1}, MidpointCase{2550.0, 15},
                                           MidpointCase{3450.0, 24}, MidpointCase{3750.0, 25}),
                         [](const ::testing::TestParamInfo<MidpointCase>& info) {
                           return nameOf(info.param.T) + "KAfterPoint" + std::to_string(info.param.left);
                         });

// NaN compares false with both table ends, so a range check alone does not catch it; it must come
// through as NaN, not turn into an end value.
TEST(Lookup, NotANumberGivesConstantsThatAreNotNumbers) {
  const KpValues kp = lookupKp(kNaN);
  EXPECT_TRUE(std::isnan(kp.ln_kp1));
  EXPECT_TRUE(std::isnan(kp.ln_kp2));
  EXPECT_TRUE(std::isnan(kp.kp1));
  EXPECT_TRUE(std::isnan(kp.kp2));
}

// Compares with plain numbers, not with the tables: the lookup tests above take their expected
// values from kKpTables and would still pass if its contents were wrong. For example, exp(20.4222)
// is about 7.4e8.
TEST(Lookup, ConstantsMatchTheirTabulatedMagnitudes) {
  EXPECT_NEAR(lookupKp(1100.0).kp1, 0.95, 0.01);
  EXPECT_NEAR(lookupKp(4000.0).kp1, 0.12, 0.01);
  EXPECT_NEAR(lookupKp(1100.0).kp2, 7.4e8, 0.05e8);
  EXPECT_NEAR(lookupKp(4000.0).kp2, 0.20, 0.01);
}

// ------------------------------------------------ QUART and bisection

double quarticValue(const double coef[5], double z) {
  // Coefficients run from the fourth power down to the constant, the order QUART takes.
  return (((coef[0] * z + coef[1]) * z + coef[2]) * z + coef[3]) * z + coef[4];
}

TEST(Quart, ConvergesToTheRootNearestTheStart) {
  // (z - 1)(z - 2)(z - 3)(z - 5)
  const double coef[5] = {1.0, -11.0, 41.0, -61.0, 30.0};
  const struct {
    double start;
    double root;
  } cases[] = {{5.5, 5.0}, {0.5, 1.0}, {3.2, 3.0}};
  for (const auto& c : cases) {
    double root = kNaN;
    QUART(coef, root, c.start);
    EXPECT_NEAR(root, c.root, 1e-9) << "start " << c.start;
  }
}

TEST(Quart, StepThatIsNotANumberEndsTheIteration) {
  // z^2 (z - 2)^2: value and derivative both vanish at the start.
  const double coef[5] = {1.0, -4.0, 4.0, 0.0, 0.0};
  // Starts as an ordinary number, so the NaN checked below can only come from QUART.
  double root = 0.0;
  QUART(coef, root, 2.0);
  EXPECT_TRUE(std::isnan(root));
}

// At 3 the value and slope are both -1, so Newton steps to 2; there they are 2 and -2, which leads
// back to 3. The interval [0, 3] holds more than one root, as the quartic is -0.0625 at 0.5.
// Bisection settles on the one above 2 because the first midpoint, 1.5, gives 2.1875, positive
// like the value at 0, and so the upper half is kept.
TEST(Quart, CyclingNewtonFallsBackToTheBracketedRoot) {
  // Newton from 3 alternates exactly between 3 and 2; the quartic is
  // 2 at 0 and -1 at 3, so a root lies between them.
  const double coef[5] = {1.0, -7.0, 15.0, -10.0, 2.0};
  double root = kNaN;
  QUART(coef, root, 3.0);
  EXPECT_GT(root, 2.0);
  EXPECT_LT(root, 3.0);
  EXPECT_NEAR(quarticValue(coef, root), 0.0, 1e-12);
  EXPECT_EQ(bracketedQuarticRoot(coef, 3.0), std::optional<double>(root));
}

TEST(Quart, StopsAfterItsHundredthStep) {
  // z^4 from 1: each step takes three quarters of the iterate and the
  // relative step is always 1/4, so only the limit ends it; 0 and 1 bracket
  // no sign change, and the 100th iterate stays.
  const double coef[5] = {1.0, 0.0, 0.0, 0.0, 0.0};
  double root = kNaN;
  QUART(coef, root, 1.0);
  // The expected value is about 3.2e-13, so the check has to be relative: an absolute 1e-12 would
  // accept 0 as well.
  expectRelative(root, std::pow(0.75, 100), 1e-12, "root");
}

// At 3 the value and slope are both 1, leading to 2; there they are 2 and -2, leading back to 3.
// An odd step limit would leave 2 instead.
TEST(Quart, CyclingNewtonWithoutBracketKeepsTheLastIterate) {
  // Newton from 3 alternates between 3 and 2; the quartic is positive at
  // 0 and at 3, so after an even number of steps the iterate is 3.
  const double coef[5] = {1.0, -9.0, 31.0, -50.0, 34.0};
  double root = kNaN;
  QUART(coef, root, 3.0);
  EXPECT_EQ(root, 3.0);
}

// The quartic is 5 at 0, -15 at 2 and about 2.8 at 0.5, so only the first interval shows a sign
// change. The bracket's lower end is fixed at 0; the argument is the upper end.
TEST(BracketedQuarticRoot, NeedsStrictlyOppositeSigns) {
  // (z - 1)(z - 5)(z^2 + 1): one root in [0, 2], none in [0, 0.5].
  const double coef[5] = {1.0, -6.0, 6.0, -6.0, 5.0};
  const std::optional<double> root = bracketedQuarticRoot(coef, 2.0);
  ASSERT_TRUE(root.has_value());
  EXPECT_NEAR(*root, 1.0, 1e-15);
  EXPECT_FALSE(bracketedQuarticRoot(coef, 0.5).has_value());
  // A zero at an end is not a sign change.
  const double touching[5] = {0.0, 0.0, 0.0, 1.0, 0.0};  // z
  EXPECT_FALSE(bracketedQuarticRoot(touching, 1.0).has_value());
}

struct BisectCase {
  const char* name;
  double (*f)(double);
  // The ends may come in either order, but f must have opposite signs at them.
  double a, b;
  double root;
  // Zero asks for the exact double; otherwise the largest absolute error allowed.
  double tol;
};
void PrintTo(const BisectCase& c, std::ostream* os) {
  *os << c.name << " on [" << c.a << ", " << c.b << "]: root " << c.root;
}

double linearTenth(double x) { return x - 0.1; }
double halfAway(double x) { return 0.5 - x; }
double squareMinusTwo(double x) { return x * x - 2.0; }
double squareMinusFive(double x) { return x * x - 5.0; }
// Falls through its root, so bisect has to follow the signs at the ends and not assume a rising
// function.
double cubeFalling(double x) { return 8.0 - x * x * x; }

class Bisect : public ::testing::TestWithParam<BisectCase> {};

TEST_P(Bisect, FindsTheBracketedRoot) {
  const BisectCase c = GetParam();
  const double root = bisect(c.f, c.a, c.b);
  // Split so that exact cases are held to plain equality, while the square roots of 2 may be off
  // by about two spacings of doubles (2.2e-16 between 1 and 2).
  if (c.tol == 0.0) {
    EXPECT_EQ(root, c.root);
  } else {
    EXPECT_NEAR(root, c.root, c.tol);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Functions, Bisect,
    ::testing::Values(BisectCase{"HalfAtFirstMidpoint", halfAway, 0.0, 1.0, 0.5, 0.0},
                      BisectCase{"TenthReachedExactly", linearTenth, 0.0, 1.0, 0.1, 0.0},
                      BisectCase{"SquareRootOfTwo", squareMinusTwo, 0.0, 2.0, std::sqrt(2.0), 4.5e-16},
                      // The bracket ends on adjacent doubles; the end with the smaller |f| is the right one.
                      BisectCase{"RightEndCloser", squareMinusFive, 0.0, 8.0, std::sqrt(5.0), 0.0},
                      BisectCase{"FallingCube", cubeFalling, 0.0, 3.0, 2.0, 0.0},
                      BisectCase{"ReversedInterval", squareMinusTwo, 2.0, 1.0, std::sqrt(2.0), 4.5e-16}),
    [](const ::testing::TestParamInfo<BisectCase>& info) { return std::string(info.param.name); });

// The lambda captures, so it cannot convert to the plain function pointer the table above uses;
// bisect has to accept any callable.
TEST(Bisect, TakesAFunctionObject) {
  const double target = 0.3;
  EXPECT_EQ(bisect([target](double x) { return x - target; }, 0.0, 1.0), 0.3);
}

TEST(Bisect, StopsWhereTheFunctionIsNotANumber) {
  // No half keeps a bracket: the end with the smaller |f| is returned.
  auto f = [](double x) { return x < 0.75 ? 1.0 - x : (x > 0.9 ? -1.0 : std::nan("")); };
  // f is 1 at 0 and -1 at 1. The midpoint 0.5 gives 0.5, so [0.5, 1] is kept; the next midpoint,
  // 0.75, gives NaN, which matches neither sign. Of the ends left, 0.5 has the smaller magnitude,
  // 0.5 against 1.
  EXPECT_EQ(bisect(f, 0.0, 1.0), 0.5);
}

}  // namespace
}  // namespace adiabat
