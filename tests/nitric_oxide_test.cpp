#include "kinetics/nitric_oxide.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "equilibrium/combustion.h"
#include "equilibrium/expansion.h"
#include "model/model.h"

namespace adiabat::kinetics {
namespace {

using namespace equilibrium;

// The library's PETROL and METHANE (fuel/fuel.h), molar mass 12 C + H.
FuelFormula petrol() { return {8, 17, 0, 44300, 113, {-10800, 354, single(-0.132f), single(2.12e-5f)}}; }
FuelFormula methane() { return {1, 4, 0, 50144, 16, {7780, single(41.3f), single(-0.0103f), single(1.35e-6f)}}; }

// In the full equilibrium the three reactions are balanced, so the rate is
// zero at its NO (a C = k1r B [NO]^2, [N] cancelling), positive below and
// negative above it: the reverse constants come from the same data.
TEST(ZeldovichRate, VanishesAtTheEquilibriumAmountAndDrivesTowardsIt) {
  for (const FuelFormula& fuel : {petrol(), methane()}) {
    for (double phi : {0.6, 0.8, 1.0, 1.2, 1.4}) {
      const Charge charge = chargeOf(fuel, phi, 600.0);
      for (double T : {1200.0, 1800.0, 2400.0, 3000.0}) {
        for (double V : {0.05, 1.0}) {
          SCOPED_TRACE("phi " + std::to_string(phi) + " T " + std::to_string(T) + " V " + std::to_string(V));
          const Equilibrium gas = equilibriumTV(charge.b, T, V);
          ASSERT_TRUE(gas.ok());
          const NoRateCoefficients k = noRateCoefficients(FullProducts::view(gas));
          const double no = concentration(gas.n[kNO], V);
          EXPECT_NEAR(k.a * k.C, k.k1r * k.B * (no * no), 1e-12 * k.a * k.C);
          const double initial = noRate(k, 0.0);
          EXPECT_DOUBLE_EQ(initial, 2.0 * k.a);
          EXPECT_NEAR(noRate(k, no), 0.0, 1e-12 * initial);
          for (double part : {0.01, 0.5, 0.99}) EXPECT_GT(noRate(k, part * no), 0.0);
          for (double over : {1.01, 2.0}) EXPECT_LT(noRate(k, over * no), 0.0);
        }
      }
    }
  }
}

// Forward constants at 2000 K as their formulas give them, and each reverse
// constant over its forward one the inverse of exp(-dG/(R T)).
TEST(ZeldovichRate, ConstantsAndDetailedBalance) {
  const double T = 2000.0;
  const ZeldovichConstants k = zeldovichConstants(T);
  EXPECT_NEAR(k.k1f, 7.6e13 * std::exp(-19.0), 1e-6 * k.k1f);
  EXPECT_NEAR(k.k2f, 6.4e9 * T * std::exp(-1.575), 1e-6 * k.k2f);
  EXPECT_NEAR(k.k3f, 4.1e13, 1e-6 * k.k3f);
  const auto dG = [&](int a, int b, int c, int d) {
    return gibbs(c, T) + gibbs(d, T) - gibbs(a, T) - gibbs(b, T);
  };
  EXPECT_NEAR(k.k1f / k.k1r, std::exp(-dG(kN2, kO, kNO, kN) / (kR * T)), 1e-10 * k.k1f / k.k1r);
  EXPECT_NEAR(k.k2f / k.k2r, std::exp(-dG(kN, kO2, kNO, kO) / (kR * T)), 1e-10 * k.k2f / k.k2r);
  EXPECT_NEAR(k.k3f / k.k3r, std::exp(-dG(kN, kOH, kNO, kH) / (kR * T)), 1e-10 * k.k3f / k.k3r);
}

// Held at one state, NO rises from none to the equilibrium amount and stays
// there, without overshoot, at any speed (the rule is stable on the stiff
// equation with steps far longer than the relaxation time).
TEST(NitricOxideIntegration, HeldAtOneStateReachesTheEquilibriumAmount) {
  for (double phi : {0.8, 1.0, 1.2}) {
    for (double T : {2200.0, 2600.0}) {
      const Charge charge = chargeOf(petrol(), phi, 600.0);
      const Equilibrium gas = equilibriumTV(charge.b, T, 1e-4);
      ASSERT_TRUE(gas.ok());
      // 180 crank degrees, t = theta / (6 N).
      std::vector<RateNode> nodes;
      for (int i = 0; i <= 36; ++i) nodes.push_back(rateNode(5.0 * i, FullProducts::view(gas)));
      for (double rpm : {60.0, 3000.0}) {
        SCOPED_TRACE("phi " + std::to_string(phi) + " T " + std::to_string(T) + " rpm " + std::to_string(rpm));
        const NitricOxide no = nitricOxide(nodes, 1.0 / (6.0 * rpm));
        ASSERT_EQ(no.n.size(), nodes.size());
        for (double n : no.n) EXPECT_LE(n, gas.n[kNO] * (1.0 + 1e-9));
        if (rpm == 60.0) {
          EXPECT_NEAR(no.n_exhaust, gas.n[kNO], 1e-9 * gas.n[kNO]);
        }
        EXPECT_GT(no.n_exhaust, 0.0);
      }
    }
  }
}

// Rates that are not finite, or whose march would overflow or need more
// steps than any finite rate gives, are refused: no amounts, no count of
// steps made from them. Nodes 5 degrees apart at 3000 rpm, the rate's ln
// coefficients (a, B, C, k1r) of each given.
TEST(NitricOxideIntegration, RatesThatCannotBeMarchedOnAreRefused) {
  struct Case {
    const char* what;
    std::array<double, 4> first, rest;  // ln coefficients at the first node and the others
    double V;                           // m^3 at the others
    int refinement;
    bool marched;
  };
  const double nan = std::nan(""), inf = HUGE_VAL;
  const Case cases[] = {
      {"finite rates", {0.0, 0.0, 0.0, 0.0}, {-1.0, 1.0, 0.5, 0.0}, 1.0, 1, true},
      {"a coefficient not a number", {0.0, 0.0, 0.0, 0.0}, {nan, 0.0, 0.0, 0.0}, 1.0, 1, false},
      {"a coefficient infinite", {0.0, 0.0, 0.0, 0.0}, {0.0, inf, 0.0, 0.0}, 1.0, 1, false},
      {"a volume not a number", {0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0}, nan, 1, false},
      {"a stage that overflows", {700.0, 700.0, 700.0, 700.0}, {700.0, 700.0, 700.0, 700.0}, 1.0, 1, false},
      {"more steps than finite rates need", {-700.0, 0.0, 0.0, 0.0}, {700.0, 0.0, 0.0, 0.0}, 1.0, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<RateNode> nodes(5);
    for (size_t i = 0; i < nodes.size(); ++i) {
      nodes[i].x = 5.0 * i;
      nodes[i].V = i == 0 ? 1.0 : c.V;
      nodes[i].n_total = 10.0;
      nodes[i].log_rate = i == 0 ? c.first : c.rest;
      nodes[i].relaxation = 1.0;
    }
    const NitricOxide no = nitricOxide(nodes, 1.0 / (6.0 * 3000.0), c.refinement);
    EXPECT_EQ(no.marched, c.marched);
    if (c.marched) {
      ASSERT_EQ(no.n.size(), nodes.size());
      for (double n : no.n) EXPECT_TRUE(std::isfinite(n));
    } else {
      EXPECT_TRUE(no.n.empty());
    }
  }
}

TEST(NitricOxide, GramsPerKilowattHourCountNitrogenDioxide) {
  // 1 mol of NO over 1 kWh: 46.0055 g of NO2.
  EXPECT_NEAR(noxGramsPerKWh(1e-3, 3.6e6), 46.0055, 1e-5);
  EXPECT_NEAR(noxGramsPerKWh(2e-3, 1.8e6), 4.0 * 46.0055, 1e-4);
}

}  // namespace
}  // namespace adiabat::kinetics
