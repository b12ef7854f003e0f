// The sweep's full rows: state 2 shared with the other rows, state 3 an
// equilibrium on the charge's elements and energy, the cycle's figures by
// the formulas of the other rows with their verdicts, failures noted, and over
// the built-in fuels every row converged or invalid with its reason.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sweep/options.h"
#include "sweep/sweep.h"

namespace adiabat {
namespace {

namespace eq = equilibrium;

CycleInputs conditions(double r, bool constant_pressure) {
  CycleInputs c;
  c.P1 = pascalsFromBar(1.0);
  c.T1 = 300.0;
  c.compression_ratio = r;
  c.compression_index = 1.3;
  c.constant_pressure = constant_pressure;
  return c;
}

std::string describe(const char* fuel, double r, bool constant_pressure, double phi) {
  char text[96];
  std::snprintf(text, sizeof text, "%s r %g %s phi %.2f", fuel, r, constant_pressure ? "pressure" : "volume", phi);
  return text;
}

// The ratios 0.5, 0.55, ... as typed, up to the richest the fuel accepts.
std::vector<double> ratios(const Fuel& fuel) {
  std::vector<double> phis;
  for (int i = 0; !tooRich(fuel.properties, (10 + i) / 20.0); ++i) phis.push_back((10 + i) / 20.0);
  return phis;
}

// The products' amounts a row's fractions and total give, in the
// equilibrium's species order.
eq::Amounts amountsOf(const SweepRow& row) {
  eq::Amounts n{};
  const int six[] = {eq::kCO2, eq::kCO, eq::kH2O, eq::kH2, eq::kO2, eq::kN2};
  for (int k = kCO2; k <= kN2; ++k) n[six[k]] = row.x_products[k] * row.n_products;
  for (int i = 0; i < kMinorSpeciesCount; ++i) n[eq::kOH + i] = row.x_minor[i] * row.n_products;
  return n;
}

// State 2 is the other rows'; state 3 holds the charge's atoms and energy
// (enthalpy at constant pressure), is an equilibrium, and lies below the
// six-species model's peak near stoichiometric.
TEST(FullRows, StartFromTheOtherRowsState2AndMeetTheirBalances) {
  for (const char* name : {"PETROL", "METHANE"})
    for (bool constant_pressure : {false, true})
      for (double phi : {0.7, 1.0, 1.3}) {
        SCOPED_TRACE(describe(name, 8.0, constant_pressure, phi));
        Fuel fuel;
        ASSERT_TRUE(takeLibraryFuel(name, fuel));
        const SweepRow full = sweepPass(fuel, rowSpec(conditions(8.0, constant_pressure), phi, Products::full));
        const SweepRow yes = sweepPass(fuel, rowSpec(conditions(8.0, constant_pressure), phi, Products::six));
        ASSERT_TRUE(full.valid) << full.notes;
        EXPECT_EQ(full.products, Products::full);
        EXPECT_EQ(full.T2, yes.T2);
        EXPECT_EQ(full.P2_bar, yes.P2_bar);
        EXPECT_EQ(full.V2, yes.V2);
        EXPECT_LT(full.T3, yes.T3);
        EXPECT_GT(full.T3, yes.T3 - 100.0);

        const eq::Charge charge = eq::chargeOf(fuelFormula(fuel), phi, full.T2);
        EXPECT_EQ(full.n_charge, charge.n);
        const eq::Amounts n = amountsOf(full);
        double sum = 0.0;
        for (double x : full.x_products) sum += x;
        for (double x : full.x_minor) sum += x;
        EXPECT_NEAR(sum, 1.0, 1e-14);
        const eq::ElementAmounts b = eq::elementAmounts(n);
        for (int e = 0; e < eq::kElementCount; ++e) EXPECT_NEAR(b[e], charge.b[e], 1e-12 * charge.b[e]) << e;
        const double RT = eq::kR * full.T3;
        if (constant_pressure) {
          EXPECT_EQ(full.P3_bar, full.P2_bar);
          EXPECT_NEAR(full.V3, full.n_products * RT / (full.P2_bar / displayBar(1.0)), 1e-12 * full.V3);
          EXPECT_NEAR(eq::mixtureEnthalpy(n, full.T3), charge.U + charge.n * eq::kR * full.T2, 1e-9 * std::fabs(charge.U));
        } else {
          EXPECT_EQ(full.V3, full.V2);
          EXPECT_NEAR(eq::mixtureInternalEnergy(n, full.T3), charge.U, 1e-9 * std::fabs(charge.U));
        }
        // N2 + O2 = 2 NO and H2O = OH + 1/2 H2 at their equilibria.
        const double V = full.V3;
        auto ln_p = [&](int j) { return std::log(n[j] * RT / (V * eq::kP0)); };
        eq::Amounts no{}, oh{};
        no[eq::kN2] = -1, no[eq::kO2] = -1, no[eq::kNO] = 2;
        oh[eq::kH2O] = -1, oh[eq::kOH] = 1, oh[eq::kH2] = 0.5;
        EXPECT_NEAR(2 * ln_p(eq::kNO) - ln_p(eq::kN2) - ln_p(eq::kO2), eq::lnK(no, full.T3), 1e-9);
        EXPECT_NEAR(ln_p(eq::kOH) + 0.5 * ln_p(eq::kH2) - ln_p(eq::kH2O), eq::lnK(oh, full.T3), 1e-9);
        EXPECT_EQ(full.NO_ppm, full.x_minor[3] * 1e6);
        EXPECT_GT(full.NO_ppm, 10.0);
      }
}

// With the cycle: S(T4, V4) = S3 on the shifting isentrope, the figures by
// the formulas the other rows use, frozen products giving back less work, and
// the other rows' verdicts on a polytrope and on a missing expansion stroke.
TEST(FullRows, CycleFiguresByTheOtherRowsFormulasAndVerdicts) {
  Fuel fuel;
  ASSERT_TRUE(takeLibraryFuel("PETROL", fuel));
  SweepCycle cycle;
  cycle.on = true;
  const double r = 8.0;
  const CycleInputs at = conditions(r, false);
  const SweepRow full = sweepPass(fuel, rowSpec(at, 1.0, Products::full, cycle));
  const SweepRow yes = sweepPass(fuel, rowSpec(at, 1.0, Products::six, cycle));
  ASSERT_TRUE(full.valid) << full.notes;
  const eq::Amounts n3 = amountsOf(full);
  const double V1 = full.V2 * r;  // to rounding
  const eq::Equilibrium s4 = eq::equilibriumTV(eq::elementAmounts(n3), full.T4, V1);
  ASSERT_TRUE(s4.ok());
  const double S3 = eq::mixtureEntropy(n3, full.T3, full.V2);
  EXPECT_NEAR(s4.S, S3, 1e-9 * S3);
  EXPECT_NEAR(full.P4_bar, displayBar(s4.P), 1e-9 * full.P4_bar);
  const double W12 = (full.P2_bar / displayBar(1.0) * full.V2 - at.P1 * V1) / (at.compression_index - 1.0);
  const double W34 = eq::mixtureInternalEnergy(n3, full.T3) - s4.U;
  EXPECT_NEAR(full.W_net, W34 - W12, 1e-8 * full.W_net);
  const double Q = fuel.properties.molar_mass * fuel.properties.lcv * 1000.0;
  EXPECT_EQ(full.efficiency, full.W_net / Q);
  EXPECT_EQ(full.efficiency_otto, yes.efficiency_otto);
  EXPECT_EQ(full.efficiency_air_standard, yes.efficiency_air_standard);
  EXPECT_NEAR(full.imep_bar, displayBar(full.W_net / (V1 - full.V2)), 1e-12 * full.imep_bar);
  // Published sizes: T3 some 50 to 70 K and the efficiency 0.002 to 0.005 below the six species'.
  EXPECT_GT(yes.T3 - full.T3, 50.0);
  EXPECT_LT(yes.T3 - full.T3, 70.0);
  EXPECT_GT(yes.efficiency - full.efficiency, 0.002);
  EXPECT_LT(yes.efficiency - full.efficiency, 0.005);

  SweepCycle frozen = cycle;
  frozen.expansion.frozen = true;
  const SweepRow held = sweepPass(fuel, rowSpec(at, 1.0, Products::full, frozen));
  ASSERT_TRUE(held.valid) << held.notes;
  EXPECT_EQ(held.T3, full.T3);
  EXPECT_LT(held.T4, full.T4);
  EXPECT_LT(held.efficiency, full.efficiency);

  // Below the products' own exponent a polytrope takes in heat; above it, valid.
  for (double m : {1.1, 1.5}) {
    SweepCycle polytrope = cycle;
    polytrope.expansion.polytropic_index = m;
    const SweepRow p_full = sweepPass(fuel, rowSpec(at, 1.0, Products::full, polytrope));
    const SweepRow p_yes = sweepPass(fuel, rowSpec(at, 1.0, Products::six, polytrope));
    EXPECT_EQ(p_full.valid, p_yes.valid) << m << " " << p_full.notes;
    EXPECT_EQ(p_full.valid, m > 1.3) << p_full.notes;
    EXPECT_NEAR(p_full.P4_bar, full.P3_bar * std::pow(1.0 / r, m), 1e-12 * p_full.P4_bar);
    if (!p_full.valid) {
      EXPECT_NE(p_full.notes.find("takes in heat"), std::string::npos) << p_full.notes;
    }
  }

  // Constant pressure at so low a ratio that V3 passes V1: no stroke, as the others say.
  const SweepRow wide = sweepPass(fuel, rowSpec(conditions(1.05, true), 1.0, Products::full, cycle));
  EXPECT_FALSE(wide.valid);
  EXPECT_TRUE(std::isnan(wide.T4));
  EXPECT_EQ(wide.notes, sweepPass(fuel, rowSpec(conditions(1.05, true), 1.0, Products::six, cycle)).notes);
}

// A charge or an end of combustion beyond the data, and a ratio too rich:
// not valid, with the reason, and nothing of state 3 kept.
TEST(FullRows, FailuresAreNotedNeverSilent) {
  Fuel fuel;
  ASSERT_TRUE(takeLibraryFuel("PETROL", fuel));
  SweepCycle cycle;
  cycle.on = true;
  struct Case {
    double T1, r, phi;
    const char* notes;
  } cases[] = {
      {2000.0, 12.0, 1.0, "the charge at T2 = 4214.87 K lies outside the full equilibrium's data (200 to 3500 K)"},
      {100.0, 5.0, 1.0, "the charge at T2 = 162.066 K lies outside the full equilibrium's data (200 to 3500 K)"},
      {2000.0, 3.0, 1.0, "end of combustion not found: full equilibrium above the data's 3500 K"},
      {300.0, 8.0, 3.5, "too rich for this fuel: the air cannot burn all its carbon even to CO"},
  };
  for (const Case& c : cases) {
    CycleInputs at = conditions(c.r, false);
    at.T1 = c.T1;
    at.P1 = pascalsFromBar(50.0);
    const SweepRow row = sweepPass(fuel, rowSpec(at, c.phi, Products::full, cycle));
    SCOPED_TRACE(c.notes);
    EXPECT_FALSE(row.valid);
    EXPECT_EQ(row.notes.rfind(c.notes, 0), 0u) << row.notes;
    EXPECT_FALSE(std::isfinite(row.T3) && !row.too_rich);
    EXPECT_TRUE(std::isnan(row.NO_ppm));
    EXPECT_TRUE(std::isnan(row.T4));
  }
}

// A very rich alcohol's full equilibrium holds more energy than its charge
// (CH3OH -> CO + 2 H2 takes in heat): T3 falls below T2. Over the alcohols
// and every products, both modes, phi 0.5 to 8 (METHANOL is never too rich:
// its own oxygen turns its carbon into CO): every valid row ends hotter than
// it began, and a full row that ends cooler is not valid and says so.
TEST(FullRows, ACombustionEndingCoolerThanItBeganIsNotValid) {
  SweepCycle cycle;
  cycle.on = true;
  int cooler = 0;
  for (const char* name : {"METHANOL", "ETHANOL"}) {
    Fuel fuel;
    ASSERT_TRUE(takeSweepFuel(name, fuel));
    for (bool constant_pressure : {false, true})
      for (int quarters = 2; quarters <= 32; ++quarters)
        for (Products products : kEveryProducts) {
          const double phi = quarters / 4.0;
          if (tooRich(fuel.properties, phi)) continue;
          SCOPED_TRACE(describe(name, 5.0, constant_pressure, phi) + " " + productsWord(products));
          const SweepRow row = sweepPass(fuel, rowSpec(conditions(5.0, constant_pressure), phi, products, cycle));
          if (row.valid) {
            EXPECT_GT(row.T3, row.T2);
          } else if (products == Products::full && row.T3 < row.T2) {
            // (The other products' rows this rich are not physical already.)
            ++cooler;
            EXPECT_NE(row.notes.find("the end of combustion is cooler than its start"), std::string::npos)
                << row.notes;
            EXPECT_TRUE(std::isnan(row.efficiency) && std::isnan(row.NO_exhaust_ppm)) << "a cycle on it";
          }
        }
  }
  EXPECT_GT(cooler, 0);
  // The row: METHANOL at phi 6.5, constant volume, r 5, from 373 K.
  Fuel methanol;
  ASSERT_TRUE(takeSweepFuel("METHANOL", methanol));
  const SweepRow row = sweepPass(methanol, rowSpec(sweepPresets(), 6.5, Products::full, cycle));
  EXPECT_FALSE(row.valid);
  EXPECT_EQ(row.notes.rfind("the end of combustion is cooler than its start (T3 = 594.988 K, T2 = 604.505 K): the "
                            "reaction takes in heat, which no combustion does; no cycle: the end of combustion is not "
                            "a sound state",
                            0),
            0u)
      << row.notes;
}

// Over the built-in fuels, phi 0.5 to each one's richest accepted ratio by
// 0.05, CR 6 to 12 and both modes, with the cycle: every full row converges
// or says why it is not valid; on each valid one the peak lies below the
// six-species model's (+15 K) and the efficiency between 0 and the Otto
// cycle's.
TEST(FullRows, OverTheBuiltInFuelsConvergeAndLieBelowTheSixSpeciesPeak) {
  SweepCycle cycle;
  cycle.on = true;
  int rows = 0, valid = 0, beside_valid_yes = 0;
  std::map<std::string, int> reasons;
  double hottest = -1e9;  // the largest T3(full) - T3(yes) met
  for (const FuelEntry& entry : kFuelLibrary) {
    Fuel fuel;
    ASSERT_TRUE(takeLibraryFuel(entry.name, fuel));
    for (int r = 6; r <= 12; ++r)
      for (bool constant_pressure : {false, true})
        for (double phi : ratios(fuel)) {
          SCOPED_TRACE(describe(entry.name, r, constant_pressure, phi));
          const SweepRow full = sweepPass(fuel, rowSpec(conditions(r, constant_pressure), phi, Products::full, cycle));
          const SweepRow yes = sweepPass(fuel, rowSpec(conditions(r, constant_pressure), phi, Products::six, cycle));
          ASSERT_FALSE(full.too_rich);
          ++rows;
          if (!full.valid) {
            EXPECT_FALSE(full.notes.empty());
            ++reasons[full.notes];
            continue;
          }
          ++valid;
          EXPECT_GT(full.efficiency, 0.0);
          EXPECT_LT(full.efficiency, full.efficiency_otto);
          EXPECT_LT(full.T4, full.T3);
          if (yes.valid) {
            ++beside_valid_yes;
            EXPECT_LT(full.T3, yes.T3 + 15.0) << full.T3 << " against " << yes.T3;
            hottest = std::max(hottest, full.T3 - yes.T3);
          }
        }
  }
  std::printf("full rows %d, valid %d (%d beside a valid yes row), T3(full) - T3(yes) at most %.1f K\n", rows, valid,
              beside_valid_yes, hottest);
  for (const auto& [notes, count] : reasons) std::printf("  not valid, %d: %s\n", count, notes.c_str());
  EXPECT_GT(valid, 0);
}

}  // namespace
}  // namespace adiabat
