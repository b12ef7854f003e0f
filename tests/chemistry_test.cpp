// Unit tests of the combustion chemistry: PROPS, PRDCTS, the Kp tables and
// INTANG, QUART and the bisection, PAREQ6, the shifting equilibrium and the
// entropy.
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

#include "chemistry/bisection.h"
#include "chemistry/chemistry.h"
#include "chemistry/dissociation.h"
#include "tests/element_balances.h"

namespace adiabat {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

FuelProperties makeFuel(double nC, double nH, double s) {
  FuelProperties fuel;
  fuel.carbon_atoms = nC;
  fuel.hydrogen_atoms = nH;
  fuel.stoich_o2 = s;
  fuel.n_fuel = 1.0;
  return fuel;
}

const FuelProperties kMethane = makeFuel(1.0, 4.0, 2.0);
const FuelProperties kOctane = makeFuel(8.0, 18.0, 12.5);
const FuelProperties kHydrogen = makeFuel(0.0, 2.0, 0.5);

// A fuel as a parameter prints as its formula.
void printFuel(const FuelProperties& fuel, std::ostream* os) {
  *os << 'C' << fuel.carbon_atoms << " H" << fuel.hydrogen_atoms;
}

// Species amounts (kmol) from fractions and the total.
SpeciesVector amountsOf(const SpeciesVector& x, double n) {
  SpeciesVector a;
  for (int i = 0; i < kSpeciesCount; ++i) a[i] = x[i] * n;
  return a;
}

// |actual - expected| within tol of scale (the expected value unless given).
void expectRelative(double actual, double expected, double tol, double scale, const char* what) {
  EXPECT_LE(std::fabs(actual - expected), tol * std::fabs(scale))
      << what << ": actual " << actual << ", expected " << expected;
}
void expectRelative(double actual, double expected, double tol, const char* what) {
  expectRelative(actual, expected, tol, expected, what);
}

// A report that records what PAREQ6 tells it.
class RecordingReport : public DissociationReport {
 public:
  void outOfRange(double T) override { out_of_range.push_back(T); }
  void rejectedRoot(const RejectedRoot& rejected) override { rejections.push_back(rejected); }

  std::vector<double> out_of_range;
  std::vector<RejectedRoot> rejections;
};

// A number for a test's name: "1099_9", "Minus50", "PlusInfinity".
std::string nameOf(double value) {
  if (std::isinf(value)) return value < 0 ? "MinusInfinity" : "PlusInfinity";
  char text[32];
  std::snprintf(text, sizeof text, "%g", std::fabs(value));
  std::string name = value < 0 ? "Minus" : "";
  for (const char* c = text; *c; ++c) name += (*c == '.') ? '_' : *c;
  return name;
}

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

// --------------------------------------------------------------- PRDCTS

struct CompleteCombustionCase {
  const char* name;
  FuelProperties fuel;
  double phi;
  double amounts[6];  // CO2, CO, H2O, H2, O2, N2 in kmol per kmol of fuel
};
void PrintTo(const CompleteCombustionCase& c, std::ostream* os) {
  *os << c.name << ": ";
  printFuel(c.fuel, os);
  *os << " at phi " << c.phi;
}

class PrdctsAmounts : public ::testing::TestWithParam<CompleteCombustionCase> {};

TEST_P(PrdctsAmounts, GivesTheCompleteCombustionAmounts) {
  const CompleteCombustionCase c = GetParam();
  SpeciesVector x;
  double nprod = 0.0;
  PRDCTS(c.fuel, c.phi, x, nprod);

  double total = 0.0;
  for (double a : c.amounts) total += a;
  expectRelative(nprod, total, 1e-14, "nprod");
  for (int i = 0; i < 6; ++i) {
    EXPECT_LE(std::fabs(x[i] * nprod - c.amounts[i]), 1e-13 * total) << kSpeciesLabels[i];
  }
  EXPECT_EQ(x[kHC], 0.0);
  EXPECT_EQ(x[kH2] == 0.0, c.amounts[kH2] == 0.0);
}

const double k376 = single(3.76f);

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

TEST(Prdcts, StoichiometricCarbonMonoxideIsANegativeZero) {
  SpeciesVector x;
  double nprod = 0.0;
  PRDCTS(kMethane, 1.0, x, nprod);
  EXPECT_EQ(x[kCO], 0.0);
  EXPECT_TRUE(std::signbit(x[kCO]));
  EXPECT_FALSE(std::signbit(x[kO2]));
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
  int start;
  double y;
  int index;
};
void PrintTo(const InterpolationCase& c, std::ostream* os) {
  *os << "x " << c.x << " from index " << c.start << ": y " << c.y << " at index " << c.index;
}

class IntangSmallTable : public ::testing::TestWithParam<InterpolationCase> {};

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
      return "At" + nameOf(info.param.x) + "FromPoint" + std::to_string(info.param.start);
    });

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
  EXPECT_EQ(kKpTables.ln_kp2[0], 20.422199249267578);
  EXPECT_EQ(kKpTables.temperature[24], 3500.0);
  EXPECT_EQ(kKpTables.temperature[25], 4000.0);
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

TEST(Lookup, NotANumberGivesConstantsThatAreNotNumbers) {
  const KpValues kp = lookupKp(kNaN);
  EXPECT_TRUE(std::isnan(kp.ln_kp1));
  EXPECT_TRUE(std::isnan(kp.ln_kp2));
  EXPECT_TRUE(std::isnan(kp.kp1));
  EXPECT_TRUE(std::isnan(kp.kp2));
}

TEST(Lookup, ConstantsMatchTheirTabulatedMagnitudes) {
  EXPECT_NEAR(lookupKp(1100.0).kp1, 0.95, 0.01);
  EXPECT_NEAR(lookupKp(4000.0).kp1, 0.12, 0.01);
  EXPECT_NEAR(lookupKp(1100.0).kp2, 7.4e8, 0.05e8);
  EXPECT_NEAR(lookupKp(4000.0).kp2, 0.20, 0.01);
}

// ------------------------------------------------ QUART and bisection

double quarticValue(const double coef[5], double z) {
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
  double root = 0.0;
  QUART(coef, root, 2.0);
  EXPECT_TRUE(std::isnan(root));
}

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
  expectRelative(root, std::pow(0.75, 100), 1e-12, "root");
}

TEST(Quart, CyclingNewtonWithoutBracketKeepsTheLastIterate) {
  // Newton from 3 alternates between 3 and 2; the quartic is positive at
  // 0 and at 3, so after an even number of steps the iterate is 3.
  const double coef[5] = {1.0, -9.0, 31.0, -50.0, 34.0};
  double root = kNaN;
  QUART(coef, root, 3.0);
  EXPECT_EQ(root, 3.0);
}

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
  double a, b;
  double root;
  double tol;
};
void PrintTo(const BisectCase& c, std::ostream* os) {
  *os << c.name << " on [" << c.a << ", " << c.b << "]: root " << c.root;
}

double linearTenth(double x) { return x - 0.1; }
double halfAway(double x) { return 0.5 - x; }
double squareMinusTwo(double x) { return x * x - 2.0; }
double squareMinusFive(double x) { return x * x - 5.0; }
double cubeFalling(double x) { return 8.0 - x * x * x; }

class Bisect : public ::testing::TestWithParam<BisectCase> {};

TEST_P(Bisect, FindsTheBracketedRoot) {
  const BisectCase c = GetParam();
  const double root = bisect(c.f, c.a, c.b);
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

TEST(Bisect, TakesAFunctionObject) {
  const double target = 0.3;
  EXPECT_EQ(bisect([target](double x) { return x - target; }, 0.0, 1.0), 0.3);
}

TEST(Bisect, StopsWhereTheFunctionIsNotANumber) {
  // No half keeps a bracket: the end with the smaller |f| is returned.
  auto f = [](double x) { return x < 0.75 ? 1.0 - x : (x > 0.9 ? -1.0 : std::nan("")); };
  EXPECT_EQ(bisect(f, 0.0, 1.0), 0.5);
}

// --------------------------------------------------------------- PAREQ6

struct DissociationCase {
  const char* name;
  FuelProperties fuel;
  double phi;
  double T;
  double V;
  RootRule rule = RootRule::accepted;
};
void PrintTo(const DissociationCase& c, std::ostream* os) {
  *os << c.name << ": ";
  printFuel(c.fuel, os);
  *os << " at phi " << c.phi << ", " << c.T << " K, " << c.V << " m3";
}

const FuelProperties kPetrol = makeFuel(8.0, 17.0, 12.25);
const FuelProperties kBenzene = makeFuel(6.0, 6.0, 7.5);

double oxygenIn(const FuelProperties& fuel, double phi) {
  return ((fuel.carbon_atoms + 0.25 * fuel.hydrogen_atoms) * 2.0) / phi;
}

// The four element balances, to 1e-12 of what enters.
void expectElementBalances(const FuelProperties& fuel, double phi, const SpeciesVector& a) {
  const double nC = fuel.carbon_atoms, nH = fuel.hydrogen_atoms;
  expectRelative(a[kCO2] + a[kCO], nC, 1e-12, "C balance");
  expectRelative(2.0 * a[kH2O] + 2.0 * a[kH2], nH, 1e-12, "H balance");
  expectRelative(2.0 * a[kCO2] + a[kCO] + a[kH2O] + 2.0 * a[kO2], oxygenIn(fuel, phi), 1e-12, "O balance");
  expectRelative(a[kN2], (nC + 0.25 * nH) * k376 / phi, 1e-12, "N2");
}

// Both equilibria, as the amounts of H2 and O2 they call for, within
// tol_h2 and 1e-12 of the oxygen brought in.
void expectEquilibria(const DissociationCase& c, const SpeciesVector& a, double tol_h2) {
  const KpValues kp = lookupKp(c.T);
  const double atm = c.fuel.n_fuel * R * c.T / (c.V * 101300.0);  // partial pressure per kmol
  const double oxygen = oxygenIn(c.fuel, c.phi);
  const double h2 = kp.kp1 * a[kCO] * a[kH2O] / a[kCO2];
  const double root_o2 = a[kCO2] / (a[kCO] * kp.kp2);
  expectRelative(a[kH2], h2, tol_h2, oxygen, "H2 by KP1");
  expectRelative(a[kO2], root_o2 * root_o2 / atm, 1e-12, oxygen, "O2 by KP2");
}

// PAREQ6 on a case, with its amounts, the rule taken and what it reported.
struct Dissociated {
  SpeciesVector x;
  double nprod = 0.0;
  SpeciesVector amounts;
  RootRule rule;
  RecordingReport report;

  explicit Dissociated(const DissociationCase& c) {
    rule = PAREQ6(c.fuel, c.T, c.V, c.phi, report, x, nprod);
    amounts = amountsOf(x, nprod);
  }
};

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

// ---------------------------------------------------------------- shifting equilibrium

const FuelProperties kPropane = makeFuel(3.0, 8.0, 5.0);

// Lean to rich, below and across the tables: the CO amount bracketed by the
// balance keeps every element balance and both equilibria to rounding.
TEST(ShiftingEquilibrium, BalancesAndEquilibriaHold) {
  for (const FuelProperties& fuel : {kMethane, kPropane, kOctane, kPetrol, kBenzene}) {
    for (double phi : {0.5, 0.8, 1.0, 1.2, 1.5}) {
      for (double T = 600.0; T <= 4000.0; T += 200.0) {
        for (double V : {5.0, 50.0, 500.0}) {
          SCOPED_TRACE(testing::Message() << "nC " << fuel.carbon_atoms << " phi " << phi << " T " << T << " V "
                                          << V);
          const std::optional<Mixture> m = shiftingEquilibrium(fuel, T, V, phi);
          ASSERT_TRUE(m.has_value());
          const SpeciesVector a = amountsOf(m->x, m->n);
          for (int i = 0; i < 6; ++i) ASSERT_GE(a[i], 0.0) << kSpeciesLabels[i];
          EXPECT_EQ(m->x[kHC], 0.0);
          expectElementBalances(fuel, phi, a);
          expectEquilibria({"", fuel, phi, T, V}, a, 1e-12);
        }
      }
    }
  }
}

// Where PAREQ6 takes the bracketed CO amount, it and the shifting equilibrium
// give the same products to the bit.
TEST(ShiftingEquilibrium, IsPareq6sBracketedBranch) {
  int bracketed = 0;
  for (const FuelProperties& fuel : {kMethane, kPropane, kOctane, kPetrol, kBenzene}) {
    for (int i = 0;; ++i) {
      const double phi = 0.3 + i * 0.05;
      if (phi * fuel.carbon_atoms > 2.0 * fuel.stoich_o2) break;
      for (double T = 1100.0; T <= 4000.0; T += 100.0) {
        for (double V : {0.5, 5.0, 50.0, 500.0}) {
          Dissociated d({"", fuel, phi, T, V});
          if (d.rule != RootRule::bracketedOutside && d.rule != RootRule::bracketedUnbalanced) continue;
          ++bracketed;
          const std::optional<Mixture> m = shiftingEquilibrium(fuel, T, V, phi);
          ASSERT_TRUE(m.has_value());
          ASSERT_EQ(m->n, d.nprod);
          for (int s = 0; s < kSpeciesCount; ++s) ASSERT_EQ(m->x[s], d.x[s]) << kSpeciesLabels[s];
        }
      }
    }
  }
  EXPECT_GT(bracketed, 100);
}

// QUART's tolerance makes PAREQ6's products step as T moves (its entropy
// falls at 184 of these 2000 steps at phi 1.0 and 250 m3); the bisection's CO
// amount moves with T alone, so the entropy rises at every step.
TEST(ShiftingEquilibrium, EntropyRisesSmoothlyWithTemperature) {
  struct Case {
    double phi, V, T;
  };
  for (const Case& c : {Case{1.0, 250.0, 1200.0}, Case{1.0, 30.0, 1200.0}, Case{0.6, 30.0, 1800.0}}) {
    double previous = -kInf;
    for (int i = 0; i <= 2000; ++i) {
      const double T = c.T + 0.001 * i;
      const std::optional<Mixture> m = shiftingEquilibrium(kPetrol, T, c.V, c.phi);
      ASSERT_TRUE(m.has_value());
      const double S = productEntropy(kInitialSpeciesData, m->x, m->n, T, c.V);
      ASSERT_GT(S, previous) << "phi " << c.phi << " V " << c.V << " T " << T;
      previous = S;
    }
  }
}

TEST(ShiftingEquilibrium, RichestRatioBurnsAllCarbonToCarbonMonoxide) {
  // PAREQ6 rejects QUART's root here and brackets nothing: the balance is 0 at y = nC.
  const std::optional<Mixture> m = shiftingEquilibrium(kMethane, 2500.0, 500.0, 4.0);
  ASSERT_TRUE(m.has_value());
  const SpeciesVector a = amountsOf(m->x, m->n);
  expectElementBalances(kMethane, 4.0, a);
  EXPECT_EQ(a[kCO2], 0.0);
  EXPECT_EQ(a[kO2], 0.0);
  EXPECT_NEAR(a[kCO], 1.0, 1e-15);
  EXPECT_NEAR(a[kH2], 2.0, 1e-15);
  EXPECT_NEAR(a[kH2O], 0.0, 1e-15);
  for (const FuelProperties& fuel : {kPropane, kOctane, kPetrol, kBenzene}) {
    const double richest = 2.0 * fuel.stoich_o2 / fuel.carbon_atoms;
    const std::optional<Mixture> r = shiftingEquilibrium(fuel, 2000.0, 50.0, richest);
    ASSERT_TRUE(r.has_value()) << fuel.carbon_atoms;
    expectElementBalances(fuel, richest, amountsOf(r->x, r->n));
  }
}

TEST(ShiftingEquilibrium, NothingWhereNoCarbonMonoxideAmountIsBracketed) {
  EXPECT_FALSE(shiftingEquilibrium(kMethane, 2500.0, 50.0, 4.5).has_value());  // too rich
  EXPECT_FALSE(shiftingEquilibrium(kOctane, kNaN, 50.0, 1.0).has_value());
  EXPECT_FALSE(shiftingEquilibrium(kOctane, 2500.0, kNaN, 1.0).has_value());
  EXPECT_FALSE(shiftingEquilibrium(kOctane, -2500.0, 50.0, 1.0).has_value());
  EXPECT_FALSE(shiftingEquilibrium(kOctane, 2500.0, 0.0, 1.0).has_value());
}

TEST(ShiftingEquilibrium, CarbonFreeFuelTakesPareq6sWaterEquilibrium) {
  for (double phi : {0.6, 1.0, 1.25, 2.0}) {
    for (double T : {900.0, 1500.0, 2500.0, 3600.0}) {
      RecordingReport report;
      SpeciesVector x;
      double nprod = 0.0;
      PAREQ6(kHydrogen, T, 100.0, phi, report, x, nprod);
      const std::optional<Mixture> m = shiftingEquilibrium(kHydrogen, T, 100.0, phi);
      ASSERT_TRUE(m.has_value());
      EXPECT_EQ(m->n, nprod);
      for (int s = 0; s < kSpeciesCount; ++s) EXPECT_EQ(m->x[s], x[s]) << kSpeciesLabels[s];
    }
  }
}

// ---------------------------------------------------------------- entropy

SpeciesVector pure(int j) {
  SpeciesVector x{};
  x[j] = 1.0;
  return x;
}

TEST(Entropy, PureSpeciesAtTheReferenceStateHasItsStandardEntropy) {
  const double T = 298.15, n = 2.5;
  const double V = n * R * T / kStandardPressure;
  for (int j = 0; j < kHC; ++j) {
    expectRelative(speciesEntropy(kInitialSpeciesData, j, T), kStandardEntropy[j], 1e-15, kSpeciesLabels[j]);
    expectRelative(productEntropy(kInitialSpeciesData, pure(j), n, T, V), n * kStandardEntropy[j], 1e-12,
                   kSpeciesLabels[j]);
  }
}

// Mixing gases each at the mixture's pressure adds -R sum n_j ln x_j;
// doubling the volume adds n R ln 2.
TEST(Entropy, MixingAndVolumeTerms) {
  const SpeciesVector x = {0.12, 0.01, 0.13, 0.004, 0.006, 0.73, 0.0};
  const double n = 60.0, T = 2200.0, V = 40.0;
  const double S = productEntropy(kInitialSpeciesData, x, n, T, V);
  double separate = 0.0, mixing = 0.0;
  for (int j = 0; j < kHC; ++j) {
    separate += productEntropy(kInitialSpeciesData, pure(j), x[j] * n, T, V * x[j]);
    mixing += -R * (x[j] * n) * std::log(x[j]);
  }
  expectRelative(S - separate, mixing, 1e-9, "mixing");
  expectRelative(productEntropy(kInitialSpeciesData, x, n, T, 2.0 * V) - S, n * R * std::log(2.0), 1e-9,
                 "volume");
}

// At constant volume dS/dT = n cv / T, with the cv PROPS gives from the same table.
TEST(Entropy, RisesWithTemperatureByTheHeatCapacity) {
  const SpeciesVector x = {0.1, 0.02, 0.12, 0.01, 0.03, 0.72, 0.0};
  const double n = 55.0, V = 25.0, h = 1e-3;
  for (double T : {300.0, 1000.0, 2000.0, 3000.0}) {
    const double slope = (productEntropy(kInitialSpeciesData, x, n, T + h, V) -
                          productEntropy(kInitialSpeciesData, x, n, T - h, V)) /
                         (2.0 * h);
    double cv, u;
    PROPS(kInitialSpeciesData, x, T, cv, u);
    expectRelative(slope, n * cv / T, 1e-7, "dS/dT");
  }
}

TEST(Entropy, AbsentSpeciesAndFuelVapourContributeNothing) {
  const SpeciesVector x = {0.125, 0.0, 0.14, 0.0, 0.005, 0.73, 0.0};
  const double S = productEntropy(kInitialSpeciesData, x, 50.0, 1800.0, 30.0);
  ASSERT_TRUE(std::isfinite(S));
  SpeciesData poisoned = kInitialSpeciesData;
  for (int k = 0; k < kColumnCount; ++k) poisoned.row[kCO][k] = poisoned.row[kH2][k] = kNaN;
  SpeciesVector with_vapour = x;
  with_vapour[kHC] = 0.3;
  EXPECT_EQ(productEntropy(poisoned, x, 50.0, 1800.0, 30.0), S);
  EXPECT_EQ(productEntropy(kInitialSpeciesData, with_vapour, 50.0, 1800.0, 30.0), S);
}

// With the table's enthalpies, the entropies give -dG/RT close to the tabulated
// ln KP1 and ln KP2 (CO and H2 were set for that).
TEST(Entropy, AgreesWithTheEquilibriumConstantTables) {
  auto g = [](int j, double T) {
    const double* c = kInitialSpeciesData.row[j];
    const double h = c[kE] + R * T * (c[kA] + T * (c[kB] + T * (c[kC] + T * c[kD])));
    return h - T * speciesEntropy(kInitialSpeciesData, j, T);
  };
  double sum1 = 0.0, sum2 = 0.0;
  for (int i = 0; i < kKpPoints; ++i) {
    const double T = kKpTables.temperature[i];
    const double dg1 = (g(kCO2, T) + g(kH2, T)) - (g(kCO, T) + g(kH2O, T));
    const double dg2 = g(kCO2, T) - (g(kCO, T) + 0.5 * g(kO2, T));
    sum1 += std::fabs(kKpTables.ln_kp1[i] + dg1 / (R * T));
    sum2 += std::fabs(kKpTables.ln_kp2[i] + dg2 / (R * T));
  }
  EXPECT_LT(sum1 / kKpPoints, 0.002);
  EXPECT_LT(sum2 / kKpPoints, 0.005);
}

}  // namespace
}  // namespace adiabat

// ------------------------------------------------ fuels with oxygen atoms

namespace adiabat {
namespace {

FuelProperties oxygenatedFuel(double nC, double nH, double nO) {
  FuelProperties fuel = makeFuel(nC, nH, (nH * 0.25 + nC) - nO * 0.5);
  fuel.oxygen_atoms = nO;
  return fuel;
}

// Ethanol, methanol and a fuel with half an oxygen atom: complete and
// dissociated products keep every element balance, the fuel's own oxygen
// counted, from phi 0.5 to 1.5 and 1100 K to 3500 K. The fuel test holds the
// sweep's library and blends to the same balances.
TEST(OxygenatedFuels, ElementBalancesHold) {
  for (const FuelProperties& fuel :
       {oxygenatedFuel(2.0, 6.0, 1.0), oxygenatedFuel(1.0, 4.0, 1.0), oxygenatedFuel(1.0, 3.0, 0.5)})
    adiabat_test::expectElementBalancesHold(fuel);
}

// Stoichiometric ethanol burns completely to CO2 and water: no oxygen left,
// no CO; and a ratio is too rich only when the air and the fuel's own oxygen
// cannot turn all its carbon into CO.
TEST(OxygenatedFuels, StoichiometricEthanolLeavesNeitherOxygenNorFuel) {
  const FuelProperties ethanol = oxygenatedFuel(2.0, 6.0, 1.0);
  SpeciesVector x;
  double nprod = 0.0;
  PRDCTS(ethanol, 1.0, x, nprod);
  const SpeciesVector a = amountsOf(x, nprod);
  EXPECT_EQ(a[kO2], 0.0);
  EXPECT_EQ(a[kCO], 0.0);
  EXPECT_DOUBLE_EQ(a[kCO2], 2.0);
  EXPECT_DOUBLE_EQ(a[kH2O], 3.0);
  // 2 s / phi + nO = nC: phi = 6 / (2 - 1) = 6 is the richest.
  const double richest = 2.0 * ethanol.stoich_o2 / (ethanol.carbon_atoms - ethanol.oxygen_atoms);
  EXPECT_EQ(richest, 6.0);
  PRDCTS(ethanol, richest, x, nprod);
  const SpeciesVector b = amountsOf(x, nprod);
  EXPECT_NEAR(b[kCO], 2.0, 1e-12);
  EXPECT_NEAR(b[kCO2], 0.0, 1e-12);
}

// ------------------------------------------------- the bisection replayed

// Uniform numbers in [0, 1) from a fixed seed, the same on every platform.
class Uniform {
 public:
  explicit Uniform(unsigned seed) : engine_(seed) {}
  double operator()() { return static_cast<double>(engine_() >> 11) * 0x1p-53; }
  double between(double lo, double hi) { return lo + (hi - lo) * (*this)(); }

 private:
  std::mt19937_64 engine_;
};

// A rising function whose evaluation is rounded like a real one: x - root,
// plus a deterministic wobble of up to `noise` drawn from the bits of x.
struct NoisyLine {
  double root;
  double noise;
  double operator()(double x) const {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits ^= bits >> 29;
    bits *= 0xbf58476d1ce4e5b9u;
    bits ^= bits >> 32;
    const double wobble = (static_cast<double>(bits >> 11) * 0x1p-53 - 0.5) * 2.0 * noise;
    return (x - root) + wobble;
  }
};

// With a window holding every point where the wobble can decide the sign,
// the replay gives the bisection's result to the bit; it evaluates only
// inside the window and at the two points that vouch for the sides.
TEST(BisectNear, IsTheBisectionWhereTheWindowHoldsTheRoot) {
  Uniform u(7);
  int replayed = 0;
  for (int i = 0; i < 4000; ++i) {
    const double a = u.between(-10.0, 10.0);
    const double b = a + std::ldexp(1.0 + u(), static_cast<int>(u.between(-20.0, 10.0)));
    const double root = u.between(a, b);
    const double noise = std::ldexp(std::fabs(root) + 1.0, -static_cast<int>(u.between(30.0, 52.0)));
    const NoisyLine f{root, noise};
    const double expected = bisect(f, a, b);
    int evaluations = 0;
    auto counted = [&](double x) {
      ++evaluations;
      return f(x);
    };
    const double margin = 2.0 * noise;
    const double half_width = 2.0 * margin + 4.0 * std::fabs(root) * 0x1p-52;
    const std::optional<double> got =
        bisectNear(counted, {a, f(a), true}, {b, f(b), true}, root - half_width, root + half_width, margin);
    if (!got) continue;
    ++replayed;
    ASSERT_EQ(*got, expected) << "root " << root << " noise " << noise << " on [" << a << ", " << b << "]";
    EXPECT_LE(evaluations, 2 + std::ilogb(2.0 * half_width / (std::nextafter(std::fabs(root), kInf) - std::fabs(root))) + 4);
  }
  EXPECT_GT(replayed, 3900);
}

// A window that misses the root leaves a skipped point with the wrong sign
// next to it: the replay says it cannot vouch, never gives another result.
TEST(BisectNear, WindowAwayFromTheRootGivesNothing) {
  Uniform u(11);
  for (int i = 0; i < 1000; ++i) {
    const double root = u.between(0.1, 0.9);
    const NoisyLine f{root, 1e-14};
    const double offset = u.between(1e-9, 0.05) * (u() < 0.5 ? -1.0 : 1.0);
    const double centre = root + offset;
    const double half_width = 1e-12;
    EXPECT_FALSE(bisectNear(f, {0.0, f(0.0), true}, {1.0, f(1.0), true}, centre - half_width, centre + half_width,
                            2e-14)
                     .has_value())
        << "root " << root << " window at " << centre;
  }
}

// A fuel of random formula (some with next to no hydrogen, some with oxygen)
// at a random ratio (some next to the richest), temperature and volume.
struct RandomBalance {
  FuelProperties fuel;
  double phi, T, V;
};

RandomBalance randomBalance(Uniform& u) {
  RandomBalance r;
  const double nC = std::floor(u.between(1.0, 13.0));
  const double nH = u() < 0.1 ? u.between(0.0, 1e-3) : u.between(0.0, 4.0 * nC);
  const double nO = u() < 0.3 ? u.between(0.0, 0.5 * nC) : 0.0;
  r.fuel = oxygenatedFuel(nC, nH, nO);
  const double richest = 2.0 * r.fuel.stoich_o2 / (nC - nO);
  r.phi = u() < 0.15 ? richest * (1.0 - std::pow(10.0, -u.between(1.0, 11.0))) : u.between(0.2, richest);
  r.T = u.between(300.0, 4300.0);
  r.V = std::exp(u.between(std::log(0.01), std::log(1e5)));
  return r;
}

// The CO amount found from a trail is the bisection's to the bit, along
// searches that move the temperature by shrinking steps as a bisection does.
TEST(CarbonMonoxideTrail, GivesTheBisectionsAmount) {
  Uniform u(3);
  int solved = 0;
  for (int search = 0; search < 400; ++search) {
    const RandomBalance r = randomBalance(u);
    CarbonMonoxideTrail trail;
    double T = r.T;
    double step = 500.0;
    for (int i = 0; i < 20; ++i) {
      const CarbonMonoxideBalance balance = dissociationAt(r.fuel, T, r.V, r.phi).balance;
      const std::optional<double> expected = bracketedCarbonMonoxide(balance);
      const std::optional<double> got = bracketedCarbonMonoxide(balance, trail);
      ASSERT_EQ(got.has_value(), expected.has_value());
      if (expected) {
        ++solved;
        ASSERT_EQ(*got, *expected) << "C" << r.fuel.carbon_atoms << " H" << r.fuel.hydrogen_atoms << " O"
                                   << r.fuel.oxygen_atoms << " phi " << r.phi << " T " << T << " V " << r.V;
      }
      step *= 0.5;
      T += u() < 0.5 ? -step : step;
    }
  }
  EXPECT_GT(solved, 7000);
}

// The exact entropy is productEntropy's of shiftingEquilibrium's products to
// the bit; the Newton step's is near it, its slope that of the exact entropy
// by central differences.
TEST(ShiftingEntropy, ExactIsProductEntropyAndTheSlopeIsItsDerivative) {
  Uniform u(5);
  for (int i = 0; i < 2000; ++i) {
    RandomBalance r = randomBalance(u);
    r.T = u.between(600.0, 3900.0);
    const std::optional<Mixture> products = shiftingEquilibrium(r.fuel, r.T, r.V, r.phi);
    CarbonMonoxideTrail trail;
    const std::optional<ShiftingEntropy> exact =
        shiftingEntropy(r.fuel, kInitialSpeciesData, r.T, r.V, r.phi, trail, ShiftingPurpose::exact);
    ASSERT_EQ(exact.has_value(), products.has_value());
    if (!products) continue;
    ASSERT_EQ(exact->S, productEntropy(kInitialSpeciesData, products->x, products->n, r.T, r.V));
    ASSERT_EQ(exact->products.n, products->n);
    for (int s = 0; s < kSpeciesCount; ++s) ASSERT_EQ(exact->products.x[s], products->x[s]);

    CarbonMonoxideTrail fresh;
    const std::optional<ShiftingEntropy> newton =
        shiftingEntropy(r.fuel, kInitialSpeciesData, r.T, r.V, r.phi, fresh, ShiftingPurpose::newtonStep);
    ASSERT_TRUE(newton.has_value());
    expectRelative(newton->S, exact->S, 1e-12, "S of the Newton step");
    // Away from the knots of the Kp tables, where the slope jumps.
    const double h = 1e-3;
    const double knot = std::round(r.T / 100.0) * 100.0;
    if (std::fabs(r.T - knot) < 2.0 * h || r.fuel.carbon_atoms * (1.0 - 1e-6) > 2.0 * r.fuel.stoich_o2 / r.phi)
      continue;
    const std::optional<Mixture> up = shiftingEquilibrium(r.fuel, r.T + h, r.V, r.phi);
    const std::optional<Mixture> down = shiftingEquilibrium(r.fuel, r.T - h, r.V, r.phi);
    if (!up || !down) continue;
    const double difference = (productEntropy(kInitialSpeciesData, up->x, up->n, r.T + h, r.V) -
                               productEntropy(kInitialSpeciesData, down->x, down->n, r.T - h, r.V)) /
                              (2.0 * h);
    expectRelative(newton->dS_dT, difference, 1e-5, "dS/dT");
  }
}

}  // namespace
}  // namespace adiabat
