// The cycle's figures after the expansion: its verdicts and notes, the
// air-standard cycles, the temperatures a search tries, and the efficiency
// over the built-in fuels.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/expansion_pass.h"

namespace adiabat {
namespace {

using namespace expansion_test;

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
  const CycleFigures f = cycleOf(pass.state, pass.fuel, pass.species, false).figures;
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
  EXPECT_TRUE(expansionCurve(pass.cycle()).empty());
}

TEST(Expansion, EndNotFoundIsSaid) {
  Pass pass({"PETROL  ", false, 1.0, true});
  pass.state.T3 = kNaN;
  const CycleFigures f = pass.figures();
  EXPECT_EQ(f.verdict, CycleVerdict::endNotFound);
  EXPECT_FALSE(cycleNotes(f).empty());
  EXPECT_TRUE(std::isnan(f.efficiency));
  EXPECT_TRUE(expansionCurve(pass.cycle()).empty());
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
    const CycleFigures seen = cycleOf(pass.state, pass.fuel, pass.species, true, options, &observer).figures;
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

}  // namespace
}  // namespace adiabat
