// The expansion stroke and the cycle's figures: the isentrope against a gas
// of constant heat capacities, entropy and energy along real expansions, and
// the efficiency over the built-in fuels.
#include <cmath>
#include <cstring>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expansion/expansion.h"
#include "fuel/fuel.h"
#include "tests/support.h"

namespace adiabat {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void expectRelative(double actual, double expected, double tol, const char* what) {
  EXPECT_LE(std::fabs(actual - expected), tol * std::fabs(expected))
      << what << ": actual " << actual << ", expected " << expected;
}

struct PassSetting {
  const char* fuel;
  bool constant_pressure;
  double phi;
  bool dissociation;
  double ratio = 8.0;
};

// One combustion pass on a library fuel: 1 bar, 300 K, index 1.3.
struct Pass {
  FuelProperties fuel;
  SpeciesData species = kInitialSpeciesData;
  CycleState state;
  bool valid = false;

  explicit Pass(const PassSetting& s, double index = single(1.3f)) {
    Fuel library;
    takeLibraryFuel(s.fuel, library);
    fuel = library.properties;
    species = library.species;
    CycleInputs inputs;
    inputs.P1 = pascalsFromBar(1.0);
    inputs.T1 = 300.0;
    inputs.compression_ratio = s.ratio;
    inputs.compression_index = index;
    inputs.constant_pressure = s.constant_pressure;
    inputs.phi = s.phi;
    inputs.dissociation = s.dissociation;
    adiabat_test::CountingReport report;
    runPass(inputs, fuel, species, report, state);
    valid = report.trouble() == 0;
  }

  CycleFigures figures(const ExpansionOptions& options = {}) const {
    return cycleFigures(state, fuel, species, valid, options);
  }
  ExpansionPath path(const ExpansionOptions& options = {}) const {
    return expansionPath(state, fuel, species, options);
  }
};

ExpansionOptions frozenOptions() {
  ExpansionOptions options;
  options.frozen = true;
  return options;
}

ExpansionOptions polytropicOptions(double m) {
  ExpansionOptions options;
  options.polytropic_index = m;
  return options;
}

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
  const CycleFigures f = cycleFigures(gas.state, gas.fuel, gas.species, true);
  ASSERT_TRUE(f.valid());
  expectRelative(f.state4.T, gas.state.T3 * std::pow(V3 / V4, gas.gamma - 1.0), 1e-12, "T4");
  expectRelative(f.state4.P, gas.state.P3 * std::pow(V3 / V4, gas.gamma), 1e-12, "P4");
  // Frozen products are the complete ones without dissociation.
  const CycleFigures frozen = cycleFigures(gas.state, gas.fuel, gas.species, true, frozenOptions());
  EXPECT_EQ(frozen.state4.T, f.state4.T);
  EXPECT_EQ(frozen.W34, f.W34);
}

TEST_P(ConstantCpExpansion, PolytropeWithTheIsentropicExponentIsTheIsentrope) {
  const ConstantCpCase c = GetParam();
  const ConstantCpGas gas(c.a, c.ratio, c.constant_pressure);
  const CycleFigures isentropic = cycleFigures(gas.state, gas.fuel, gas.species, true);
  const CycleFigures polytropic =
      cycleFigures(gas.state, gas.fuel, gas.species, true, polytropicOptions(gas.gamma));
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
double workIntegral(const ExpansionPath& path, int pieces) {
  static const double x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                              0.9061798459386640};
  static const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                              0.2369268850561891};
  const double log_ratio = std::log(path.V4 / path.V3);
  double sum = 0.0;
  for (int i = 0; i < pieces; ++i) {
    const double a = path.V3 * std::exp(log_ratio * i / pieces);
    const double b = i == pieces - 1 ? path.V4 : path.V3 * std::exp(log_ratio * (i + 1) / pieces);
    double piece = 0.0;
    for (int k = 0; k < 5; ++k) {
      const std::optional<ExpansionPoint> point = expansionState(path, 0.5 * (a + b) + 0.5 * (b - a) * x[k]);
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
  const ExpansionPath path = pass.path(options);
  const CycleFigures f = pass.figures(options);
  const std::vector<ExpansionPoint> curve = expansionCurve(path);
  ASSERT_EQ(curve.size(), static_cast<std::size_t>(kExpansionCurvePoints));
  EXPECT_EQ(curve.front().V, path.V3);
  EXPECT_EQ(curve.back().V, f.state4.V);
  EXPECT_EQ(curve.back().T, f.state4.T);
  EXPECT_EQ(curve.back().P, f.state4.P);
  // The start is state 3, up to the shifting equilibrium's CO amount against
  // QUART's (3.6 mK apart in the very lean case).
  EXPECT_NEAR(curve.front().T, path.T3, (c.pass.dissociation && !c.frozen ? 1e-5 : 1e-12) * path.T3);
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
    const ExpansionPath path = pass.path();
    expectRelative(f.state4.P * std::pow(path.V4, m), path.P3 * std::pow(path.V3, m), 1e-13, "P V^m");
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

// ------------------------------------------------ verdicts

TEST(Expansion, ShiftingExpansionBelowTheTablesIsNoted) {
  const Pass pass({"PETROL  ", false, 0.4, true, 12.0});
  const CycleFigures shifting = pass.figures();
  ASSERT_TRUE(shifting.valid());
  ASSERT_LT(shifting.state4.T, 1100.0);
  EXPECT_TRUE(shifting.kp_held);
  EXPECT_EQ(cycleNotes(shifting),
            "the shifting equilibrium ends below 1100 K, where the equilibrium constants are held at their 1100 K "
            "values");
  // Frozen products take no equilibrium constants.
  const CycleFigures frozen = pass.figures(frozenOptions());
  EXPECT_FALSE(frozen.kp_held);
  EXPECT_EQ(cycleNotes(frozen), "");
}

TEST(Expansion, InvalidCombustionGivesNoCycle) {
  Pass pass({"PETROL  ", false, 1.0, false});
  const CycleFigures f = cycleFigures(pass.state, pass.fuel, pass.species, false);
  EXPECT_EQ(f.verdict, CycleVerdict::combustionNotValid);
  EXPECT_FALSE(f.valid());
  EXPECT_TRUE(std::isnan(f.state4.T));
  EXPECT_TRUE(std::isnan(f.W_net));
  EXPECT_TRUE(std::isnan(f.efficiency));
  EXPECT_TRUE(std::isnan(f.imep_bar));
  EXPECT_EQ(cycleNotes(f), cycleVerdictText(CycleVerdict::combustionNotValid));
  EXPECT_FALSE(cycleNotes(f).empty());
  // What does not depend on the combustion is still given.
  EXPECT_NEAR(f.efficiency_otto, 1.0 - std::pow(8.0, -0.4), 1e-15);
}

TEST(Expansion, CombustionPastBottomDeadCentreHasNoExpansionStroke) {
  const Pass pass({"METHANE ", true, 1.0, false, 2.0});
  ASSERT_TRUE(pass.valid);
  ASSERT_GE(pass.state.V3, pass.state.V1);
  const CycleFigures f = pass.figures();
  EXPECT_EQ(f.verdict, CycleVerdict::noExpansionStroke);
  EXPECT_EQ(cycleNotes(f), "no expansion stroke: V3 >= V1");
  EXPECT_TRUE(std::isnan(f.W_net));
  EXPECT_TRUE(expansionCurve(pass.path()).empty());
}

TEST(Expansion, EndNotFoundIsSaid) {
  Pass pass({"PETROL  ", false, 1.0, true});
  pass.state.T3 = kNaN;
  const CycleFigures f = pass.figures();
  EXPECT_EQ(f.verdict, CycleVerdict::endNotFound);
  EXPECT_FALSE(cycleNotes(f).empty());
  EXPECT_TRUE(std::isnan(f.efficiency));
  EXPECT_TRUE(expansionCurve(pass.path()).empty());
}

// Figures that were had but that no engine can give are not valid: a polytrope
// that does more work than the isentrope, an efficiency outside 0 to 1.
TEST(Expansion, FiguresNoEngineCanGiveAreNotValid) {
  const struct {
    PassSetting setting;
    std::optional<double> polytropic_index;
    CycleVerdict verdict;
  } cases[] = {
      {{"PETROL  ", false, 1.0, false}, 0.5, CycleVerdict::polytropeTakesHeat},
      {{"PETROL  ", false, 1.0, true}, 0.9, CycleVerdict::polytropeTakesHeat},
      {{"PETROL  ", false, 1.0, false}, 1.3, CycleVerdict::valid},
      {{"METHANE ", false, 0.001, false}, std::nullopt, CycleVerdict::efficiencyOutOfRange},
      {{"METHANE ", false, 0.005, false}, std::nullopt, CycleVerdict::efficiencyOutOfRange},
      {{"METHANE ", false, 0.5, false}, std::nullopt, CycleVerdict::valid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.setting.fuel << " phi " << c.setting.phi << " m "
                                    << c.polytropic_index.value_or(0.0));
    const Pass pass(c.setting);
    ExpansionOptions options;
    options.polytropic_index = c.polytropic_index;
    const CycleFigures f = pass.figures(options);
    EXPECT_EQ(f.verdict, c.verdict);
    EXPECT_TRUE(f.had());
    EXPECT_EQ(f.valid(), c.verdict == CycleVerdict::valid);
    EXPECT_EQ(cycleNotes(f).empty(), c.verdict == CycleVerdict::valid) << cycleNotes(f);
  }
}

// The air-standard cycles against textbook values (g = 1.4): Otto at r = 8,
// Diesel at r = 18 with cut-off ratio 2; and the constant-pressure pass is
// set beside the Diesel cycle with its own V3/V2.
TEST(Expansion, AirStandardCycles) {
  EXPECT_NEAR(airStandardEfficiency(8.0, 1.0), 0.5647, 1e-4);
  EXPECT_NEAR(airStandardEfficiency(18.0, 2.0), 0.6316, 1e-4);
  EXPECT_NEAR(airStandardEfficiency(18.0, 1.0 + 1e-9), airStandardEfficiency(18.0, 1.0), 1e-8);
  const Pass volume({"PROPANE ", false, 1.0, true, 10.0});
  EXPECT_EQ(volume.figures().efficiency_air_standard, volume.figures().efficiency_otto);
  const Pass pressure({"PROPANE ", true, 1.0, true, 10.0});
  const CycleFigures f = pressure.figures();
  ASSERT_TRUE(f.valid());
  EXPECT_LT(f.efficiency_air_standard, f.efficiency_otto);
  EXPECT_GT(f.efficiency_air_standard, f.efficiency);
}

// A compression index above the charge's own isentropic exponent at T2 is
// noted: heat enters during compression, which Q does not count.
TEST(Expansion, CompressionIndexAboveTheChargeExponentIsNoted) {
  const Pass usual({"METHANE ", false, 1.0, false, 8.0}, single(1.3f));
  EXPECT_FALSE(usual.figures().compression_takes_heat);
  EXPECT_GT(usual.figures().charge_gamma, 1.3);
  const Pass steep({"METHANE ", false, 1.0, false, 8.0}, 1.45);
  const CycleFigures f = steep.figures();
  EXPECT_TRUE(f.compression_takes_heat);
  EXPECT_LT(f.charge_gamma, 1.45);
  EXPECT_NE(cycleNotes(f).find("isentropic exponent"), std::string::npos);
  EXPECT_NE(cycleNotes(f).find("so the efficiency is overstated"), std::string::npos);
  // A cycle without figures has no efficiency to overstate.
  for (CycleVerdict none : {CycleVerdict::combustionNotValid, CycleVerdict::noExpansionStroke,
                            CycleVerdict::endNotFound}) {
    CycleFigures without = f;
    without.verdict = none;
    const std::string notes = cycleNotes(without);
    EXPECT_NE(notes.find("at T2: heat enters during compression"), std::string::npos) << notes;
    EXPECT_EQ(notes.find("efficiency"), std::string::npos) << notes;
  }
}

// ------------------------------------------------ observer

struct RecordingObserver final : ExpansionObserver {
  void tried(double V, double T, double residual) override { tries.push_back({V, T, residual}); }
  struct Try {
    double V, T, residual;
  };
  std::vector<Try> tries;
};

TEST(Expansion, ObserverSeesEveryTemperatureTried) {
  for (const ExpansionOptions& options : {ExpansionOptions{}, polytropicOptions(1.3)}) {
    const Pass pass({"PETROL  ", false, 1.0, true});
    RecordingObserver observer;
    const CycleFigures seen = cycleFigures(pass.state, pass.fuel, pass.species, true, options, &observer);
    const CycleFigures unseen = pass.figures(options);
    EXPECT_EQ(seen.state4.T, unseen.state4.T);
    EXPECT_EQ(seen.W34, unseen.W34);
    ASSERT_GT(observer.tries.size(), 40u);
    EXPECT_EQ(observer.tries.front().T, pass.state.T3);
    bool end_tried = false;
    for (const RecordingObserver::Try& t : observer.tries) {
      EXPECT_EQ(t.V, pass.state.V1);
      if (t.T == seen.state4.T) end_tried = true;
    }
    EXPECT_TRUE(end_tried);
    // The bracket closes to neighbouring doubles: the last tries are 1e-12 apart at most.
    const std::size_t n = observer.tries.size();
    EXPECT_LE(std::fabs(observer.tries[n - 1].T - observer.tries[n - 2].T), 1e-12 * seen.state4.T);
  }
}

// ------------------------------------------------ over the built-in fuels

// CR 6 to 12 and phi 0.6 to 1.4, both modes, with and without dissociation:
// every valid row lies between 0 and the air-standard efficiency, the
// efficiency rises with CR, and with dissociation the shifting equilibrium
// gives more work than the frozen composition.
TEST(Expansion, EfficiencyOverTheBuiltInFuels) {
  int rows = 0, valid_rows = 0;
  for (const FuelEntry& entry : kFuelLibrary) {
    for (int p = 0; p <= 8; ++p) {
      const double phi = 0.6 + 0.1 * p;
      for (bool constant_pressure : {false, true}) {
        for (bool dissociation : {false, true}) {
          double previous = kNaN;
          for (int ratio = 6; ratio <= 12; ++ratio) {
            SCOPED_TRACE(testing::Message() << entry.name << " phi " << phi << " CR " << ratio
                                            << (constant_pressure ? " P" : " V") << " dissociation "
                                            << dissociation);
            const Pass pass({entry.name, constant_pressure, phi, dissociation, static_cast<double>(ratio)});
            const CycleFigures f = pass.figures();
            ++rows;
            if (!f.valid()) {
              previous = kNaN;
              continue;
            }
            ++valid_rows;
            EXPECT_GT(f.efficiency, 0.0);
            EXPECT_LT(f.efficiency, f.efficiency_air_standard);
            EXPECT_LE(f.efficiency_air_standard, f.efficiency_otto);
            EXPECT_GT(f.state4.T, 0.0);
            EXPECT_LT(f.state4.T, pass.state.T3);
            if (!std::isnan(previous)) {
              EXPECT_GT(f.efficiency, previous);
            }
            previous = f.efficiency;
            if (dissociation) {
              EXPECT_GT(f.W34, pass.figures(frozenOptions()).W34);
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(rows, 5 * 9 * 2 * 2 * 7);
  RecordProperty("valid_rows", valid_rows);
  EXPECT_GT(valid_rows, rows * 9 / 10);
}

// ------------------------------------ the fast search against the plain one

// An observer that sees the tries, which makes the search take the plain way.
struct IgnoringObserver final : ExpansionObserver {
  void tried(double, double, double) override {}
};

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Untraced, the state on a shifting isentrope is found by a replay of the
// plain search; traced, by the search itself. They must agree to the bit, or
// both find nothing: over random passes of the built-in fuels (both modes,
// ratios up to the richest, compression ratios and starts far beyond an
// engine's, some above the Kp tables) and random states 3 of fuels of any
// formula, at V4, at a volume between and at V3.
TEST(Expansion, UntracedSearchIsTheTracedOneToTheBit) {
  std::mt19937_64 engine(17);
  auto uniform = [&engine](double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(engine() >> 11) * 0x1p-53);
  };
  const char* const names[] = {"METHANE", "PROPANE", "OCTANE", "PETROL", "BENZENE"};
  int compared = 0;
  int found = 0;
  for (int i = 0; i < 1500; ++i) {
    Fuel library;
    takeLibraryFuel(names[i % 5], library);
    FuelProperties fuel = library.properties;
    ExpansionPath path;
    if (i % 3 != 2) {
      const double richest = 2.0 * fuel.stoich_o2 / fuel.carbon_atoms;
      CycleInputs inputs;
      inputs.phi = uniform(0.0, 1.0) < 0.1 ? richest * (1.0 - std::pow(10.0, -uniform(1.0, 11.0)))
                                            : uniform(0.2, richest);
      inputs.P1 = std::exp(uniform(std::log(5e3), std::log(4e6)));
      inputs.T1 = uniform(150.0, 850.0);
      inputs.compression_ratio = uniform(1.2, 31.0);
      inputs.compression_index = uniform(1.0, 1.67);
      inputs.constant_pressure = uniform(0.0, 1.0) < 0.5;
      inputs.dissociation = true;
      adiabat_test::CountingReport report;
      CycleState state;
      runPass(inputs, fuel, library.species, report, state);
      path = expansionPath(state, fuel, library.species);
    } else {
      const double nC = std::floor(uniform(1.0, 13.0));
      fuel.carbon_atoms = nC;
      fuel.hydrogen_atoms = uniform(0.0, 1.0) < 0.1 ? uniform(0.0, 1e-3) : uniform(0.0, 4.0 * nC);
      fuel.oxygen_atoms = uniform(0.0, 1.0) < 0.3 ? uniform(0.0, 0.5 * nC) : 0.0;
      fuel.stoich_o2 = (nC + 0.25 * fuel.hydrogen_atoms) - 0.5 * fuel.oxygen_atoms;
      fuel.n_fuel = 1.0;
      const double richest = 2.0 * fuel.stoich_o2 / (nC - fuel.oxygen_atoms);
      path.fuel = &fuel;
      path.species = &library.species;
      path.phi = uniform(0.0, 1.0) < 0.15 ? richest * (1.0 - std::pow(10.0, -uniform(1.0, 11.0)))
                                           : uniform(0.2, std::min(richest, 6.0));
      path.products = ExpansionProducts::shifting;
      path.T3 = uniform(800.0, 4300.0);
      path.V3 = std::exp(uniform(std::log(0.05), std::log(500.0)));
      const std::optional<Mixture> products3 = shiftingEquilibrium(fuel, path.T3, path.V3, path.phi);
      if (!products3) continue;
      path.products3 = *products3;
      path.S3 = productEntropy(library.species, products3->x, products3->n, path.T3, path.V3);
      path.V4 = path.V3 * uniform(1.01, 31.0);
    }
    if (path.products != ExpansionProducts::shifting) continue;
    for (const double V : {path.V4, uniform(path.V3, path.V4), path.V3}) {
      IgnoringObserver observer;
      const std::optional<ExpansionPoint> plain = expansionState(path, V, &observer);
      const std::optional<ExpansionPoint> fast = expansionState(path, V);
      ++compared;
      ASSERT_EQ(fast.has_value(), plain.has_value()) << "case " << i << " V " << V;
      if (!plain) continue;
      ++found;
      ASSERT_TRUE(sameBits(fast->T, plain->T)) << "case " << i << " V " << V << ": " << fast->T << " against "
                                              << plain->T;
      ASSERT_TRUE(sameBits(fast->P, plain->P)) << "case " << i;
      ASSERT_TRUE(sameBits(fast->products.n, plain->products.n)) << "case " << i;
      for (int s = 0; s < kSpeciesCount; ++s) ASSERT_TRUE(sameBits(fast->products.x[s], plain->products.x[s]));
    }
  }
  EXPECT_GT(compared, 4000);
  EXPECT_GT(found, compared * 9 / 10);
}

}  // namespace
}  // namespace adiabat
