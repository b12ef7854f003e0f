// The expansion stroke: the isentrope against a gas of constant heat
// capacities, entropy and energy along real expansions and the limits at
// unit indices (the fast searches against the plain one:
// expansion_replay_test.cpp).
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/expansion_pass.h"

namespace adiabat {
namespace {

using namespace expansion_test;

// ------------------------------------------------ a gas of constant cp

// Every product species with cp = a R (b = c = d = 0): on an isentrope
// T V^(gamma - 1) is constant, with gamma = a / (a - 1).
struct ConstantCpGas {
  FuelProperties fuel;
  SpeciesData species = kInitialSpeciesData;
  CycleState state;
  double gamma;

  ConstantCpGas(double a, double ratio, bool constant_pressure) {
    Fuel library;
    takeLibraryFuel("PETROL", library);
    fuel = library.properties;
    species = library.species;
    fuel.n_fuel = 1.0;
    for (int j = 0; j < kHC; ++j) {
      species.row[j][kA] = a;
      species.row[j][kB] = species.row[j][kC] = species.row[j][kD] = 0.0;
    }
    gamma = a / (a - 1.0);
    state.phi = 1.0;
    state.constant_pressure = constant_pressure;
    state.compression_ratio = ratio;
    state.compression_index = single(1.3f);
    state.P1 = 1.0e5;
    state.V1 = 240.0;
    state.V2 = state.V1 / ratio;
    state.P2 = std::pow(ratio, state.compression_index) * state.P1;
    PRDCTS(fuel, state.phi, state.x_products, state.n_products);
    state.T3 = 2600.0;
    // At constant pressure the products have grown to twice V2.
    state.V3 = constant_pressure ? 2.0 * state.V2 : 0.0;
    const double V3 = constant_pressure ? state.V3 : state.V2;
    state.P3 = state.n_products * R * state.T3 / V3;
  }
};

struct ConstantCpCase {
  const char* name;
  double a;
  double ratio;
  bool constant_pressure;
};

class ConstantCpExpansion : public ::testing::TestWithParam<ConstantCpCase> {};

TEST_P(ConstantCpExpansion, IsentropeIsTheIdealGasLaw) {
  const ConstantCpCase c = GetParam();
  const ConstantCpGas gas(c.a, c.ratio, c.constant_pressure);
  const double V3 = c.constant_pressure ? gas.state.V3 : gas.state.V2;
  const double V4 = gas.state.V1;
  const CycleFigures f = cycleOf(gas.state, gas.fuel, gas.species, true).figures;
  ASSERT_TRUE(f.valid());
  expectRelative(f.state4.T, gas.state.T3 * std::pow(V3 / V4, gas.gamma - 1.0), 1e-12, "T4");
  expectRelative(f.state4.P, gas.state.P3 * std::pow(V3 / V4, gas.gamma), 1e-12, "P4");
  // Frozen products are the complete ones without dissociation.
  const CycleFigures frozen = cycleOf(gas.state, gas.fuel, gas.species, true, frozenOptions()).figures;
  EXPECT_EQ(frozen.state4.T, f.state4.T);
  EXPECT_EQ(frozen.W34, f.W34);
}

TEST_P(ConstantCpExpansion, PolytropeWithTheIsentropicExponentIsTheIsentrope) {
  const ConstantCpCase c = GetParam();
  const ConstantCpGas gas(c.a, c.ratio, c.constant_pressure);
  const CycleFigures isentropic = cycleOf(gas.state, gas.fuel, gas.species, true).figures;
  const CycleFigures polytropic =
      cycleOf(gas.state, gas.fuel, gas.species, true, polytropicOptions(gas.gamma)).figures;
  ASSERT_TRUE(polytropic.valid());
  expectRelative(polytropic.state4.T, isentropic.state4.T, 1e-12, "T4");
  expectRelative(polytropic.state4.P, isentropic.state4.P, 1e-12, "P4");
  expectRelative(polytropic.W34, isentropic.W34, 1e-11, "W34");
  expectRelative(polytropic.efficiency, isentropic.efficiency, 1e-11, "efficiency");
}

INSTANTIATE_TEST_SUITE_P(
    Gases, ConstantCpExpansion,
    ::testing::Values(ConstantCpCase{"Gamma1_4", 3.5, 8.0, false}, ConstantCpCase{"Gamma1_33", 4.0, 8.0, false},
                      ConstantCpCase{"Gamma1_29Ratio12", 4.5, 12.0, false},
                      ConstantCpCase{"Gamma1_4ConstantPressure", 3.5, 8.0, true},
                      ConstantCpCase{"Gamma1_33ConstantPressureRatio6", 4.0, 6.0, true}),
    [](const ::testing::TestParamInfo<ConstantCpCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------ real expansions

struct RealCase {
  const char* name;
  PassSetting pass;
  bool frozen = false;
};

std::string caseName(const ::testing::TestParamInfo<RealCase>& info) { return info.param.name; }

const RealCase kRealCases[] = {
    {"PetrolComplete", {"PETROL  ", false, 1.0, false}},
    {"PetrolShifting", {"PETROL  ", false, 1.0, true}},
    {"PetrolFrozen", {"PETROL  ", false, 1.0, true}, true},
    {"MethaneLeanPressureShifting", {"METHANE ", true, 0.7, true}},
    {"MethaneLeanPressureFrozen", {"METHANE ", true, 0.7, true}, true},
    {"OctaneRichShifting", {"OCTANE  ", false, 1.3, true, 12.0}},
    {"PropaneRichComplete", {"PROPANE ", true, 1.4, false, 6.0}},
    {"BenzenePressureShifting", {"BENZENE ", true, 1.0, true}},
    {"BenzenePressureFrozen", {"BENZENE ", true, 1.0, true}, true},
    // Ends below 1100 K, where the constants are held.
    {"PetrolVeryLeanShifting", {"PETROL  ", false, 0.4, true, 12.0}},
};

// W34 against the integral of P dV along the computed path, by 5-point
// Gauss-Legendre on `pieces` pieces evenly spaced in ln V.
double workIntegral(const SixSpeciesPath& path, int pieces) {
  static const double x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                              0.9061798459386640};
  static const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                              0.2369268850561891};
  const double V3 = path.state3.V;
  const double log_ratio = std::log(path.V4 / V3);
  double sum = 0.0;
  for (int i = 0; i < pieces; ++i) {
    const double a = V3 * std::exp(log_ratio * i / pieces);
    const double b = i == pieces - 1 ? path.V4 : V3 * std::exp(log_ratio * (i + 1) / pieces);
    double piece = 0.0;
    for (int k = 0; k < 5; ++k) {
      const std::optional<ProductState> point = stateAt(path, 0.5 * (a + b) + 0.5 * (b - a) * x[k]);
      if (!point) return kNaN;
      piece += w[k] * point->P;
    }
    sum += 0.5 * (b - a) * piece;
  }
  return sum;
}

class RealExpansion : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealExpansion, EndsOnTheIsentropeOfStateThree) {
  const RealCase c = GetParam();
  const Pass pass(c.pass);
  ASSERT_TRUE(pass.valid);
  const ExpansionOptions options = c.frozen ? frozenOptions() : ExpansionOptions{};
  const CycleFigures f = pass.figures(options);
  ASSERT_TRUE(f.valid()) << cycleNotes(f);
  const ExpansionPoint& end = f.state4;
  EXPECT_EQ(end.V, pass.state.V1);
  expectRelative(productEntropy(pass.species, end.products.x, end.products.n, end.T, end.V), f.S3, 1e-10, "S4");
  expectRelative(end.P, end.products.n * R * end.T / end.V, 1e-14, "P4");
  const bool shifting = c.pass.dissociation && !c.frozen;
  EXPECT_EQ(f.kp_held, shifting && end.T < 1100.0);
  EXPECT_EQ(cycleNotes(f).find("1100 K") != std::string::npos, f.kp_held);
  EXPECT_EQ(f.W_net, (f.W34 + f.W23) - f.W12);
}

// W34 = U3 - U4 by construction; the integral of P dV checks that the
// expansion is reversible. The shifting equilibrium's interpolated ln KP
// depart slightly from -dG/RT, which makes it slightly irreversible.
TEST_P(RealExpansion, WorkIsTheIntegralOfPressure) {
  const RealCase c = GetParam();
  const Pass pass(c.pass);
  const ExpansionOptions options = c.frozen ? frozenOptions() : ExpansionOptions{};
  const CycleFigures f = pass.figures(options);
  ASSERT_TRUE(f.valid());
  const double integral = workIntegral(pass.path(options), 128);
  ASSERT_TRUE(std::isfinite(integral));
  if (c.pass.dissociation && !c.frozen) {
    const double gap = (integral - f.W34) / f.W34;
    char text[32];
    std::snprintf(text, sizeof text, "%.3e", gap);
    RecordProperty("relative_gap", text);
    EXPECT_GT(gap, 0.0);
    EXPECT_LT(gap, 2e-4);
  } else {
    expectRelative(f.W34, integral, 1e-9, "W34");
  }
}

TEST_P(RealExpansion, CurveRunsAlongThePathToStateFour) {
  const RealCase c = GetParam();
  const Pass pass(c.pass);
  const ExpansionOptions options = c.frozen ? frozenOptions() : ExpansionOptions{};
  const CycleOf<SixSpeciesProducts> cycle = pass.cycle(options);
  const SixSpeciesPath& path = cycle.path;
  const CycleFigures& f = cycle.figures;
  const std::vector<ExpansionPoint> curve = expansionCurve(cycle);
  ASSERT_EQ(curve.size(), static_cast<std::size_t>(kExpansionCurvePoints));
  EXPECT_EQ(curve.front().V, path.state3.V);
  EXPECT_EQ(curve.back().V, f.state4.V);
  EXPECT_EQ(curve.back().T, f.state4.T);
  EXPECT_EQ(curve.back().P, f.state4.P);
  // The start is state 3, up to the shifting equilibrium's CO amount against
  // QUART's (3.6 mK apart in the very lean case).
  EXPECT_NEAR(curve.front().T, path.state3.T, (c.pass.dissociation && !c.frozen ? 1e-5 : 1e-12) * path.state3.T);
  for (std::size_t i = 1; i < curve.size(); ++i) {
    EXPECT_GT(curve[i].V, curve[i - 1].V);
    EXPECT_LT(curve[i].P, curve[i - 1].P);
    EXPECT_LT(curve[i].T, curve[i - 1].T);
    const ExpansionPoint& p = curve[i];
    expectRelative(productEntropy(pass.species, p.products.x, p.products.n, p.T, p.V), path.S3, 1e-10, "S");
  }
}

INSTANTIATE_TEST_SUITE_P(Passes, RealExpansion, ::testing::ValuesIn(kRealCases), caseName);

TEST(Expansion, FrozenAndShiftingAgreeWithoutDissociation) {
  for (bool constant_pressure : {false, true}) {
    const Pass pass({"OCTANE  ", constant_pressure, 0.9, false});
    const CycleFigures shifting = pass.figures();
    const CycleFigures frozen = pass.figures(frozenOptions());
    ASSERT_TRUE(shifting.valid());
    EXPECT_EQ(frozen.state4.T, shifting.state4.T);
    EXPECT_EQ(frozen.state4.P, shifting.state4.P);
    EXPECT_EQ(frozen.W34, shifting.W34);
    EXPECT_EQ(frozen.efficiency, shifting.efficiency);
  }
}

TEST(Expansion, PolytropeHoldsPressureTimesVolumeToTheIndex) {
  for (bool dissociation : {false, true}) {
    const Pass pass({"PETROL  ", false, 1.0, dissociation});
    const double m = 1.25;
    const CycleFigures f = pass.figures(polytropicOptions(m));
    ASSERT_TRUE(f.valid());
    const SixSpeciesPath path = pass.path();
    expectRelative(f.state4.P * std::pow(path.V4, m), path.state3.P * std::pow(path.state3.V, m), 1e-13, "P V^m");
    // T4 with the amount of products at T4 itself.
    expectRelative(f.state4.products.n * R * f.state4.T, f.state4.P * f.state4.V, 1e-13, "n R T4");
  }
}

// The logarithms at index 1 are the limits of the general formulas.
TEST(Expansion, UnitIndicesAreTheLimitsOfTheGeneralFormulas) {
  const PassSetting setting{"METHANE ", false, 1.0, false};
  const Pass at_one(setting, 1.0);
  const Pass near_one(setting, 1.0 + 1e-7);
  const CycleFigures f = at_one.figures(polytropicOptions(1.0));
  const CycleFigures g = near_one.figures(polytropicOptions(1.0 + 1e-7));
  // An isothermal expansion takes in heat: the figures are had, not valid.
  ASSERT_TRUE(f.had());
  ASSERT_TRUE(g.had());
  EXPECT_EQ(f.verdict, CycleVerdict::polytropeTakesHeat);
  EXPECT_NEAR(f.W12 / g.W12, 1.0, 1e-6);
  EXPECT_NEAR(f.W34 / g.W34, 1.0, 1e-6);
  // An isothermal expansion ends at T3 with complete products.
  EXPECT_NEAR(f.state4.T, at_one.state.T3, 1e-9 * at_one.state.T3);
}

}  // namespace
}  // namespace adiabat
