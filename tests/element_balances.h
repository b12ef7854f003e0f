// The element balances of a fuel's products, complete and dissociated, over
// the ratios and temperatures combustion meets; the chemistry test checks
// fuels made of their atoms with it, the fuel test the sweep's fuels.
#pragma once

#include <cmath>

#include <gtest/gtest.h>

#include "chemistry/chemistry.h"

namespace adiabat_test {

// A dissociation report that keeps nothing.
struct SilentDissociationReport final : adiabat::DissociationReport {
  void outOfRange(double) override {}
  void rejectedRoot(const adiabat::RejectedRoot&) override {}
};

// From phi 0.5 to 1.5 by 0.1, the complete products (PRDCTS) and the
// dissociated ones (PAREQ6 at 1100 K to 3500 K by 100 K, in 0.5, 5 and 50 m^3)
// hold the carbon and hydrogen of the fuel, the oxygen of its air and its
// own, and the air's nitrogen, each to 1e-12, with no amount below 0; PAREQ6
// neither rejects its root nor keeps one that loses oxygen.
inline void expectElementBalancesHold(const adiabat::FuelProperties& fuel) {
  using namespace adiabat;
  const double nC = fuel.carbon_atoms, nH = fuel.hydrogen_atoms, nO = fuel.oxygen_atoms, s = fuel.stoich_o2;
  for (int i = 0; i <= 10; ++i) {
    const double phi = 0.5 + 0.1 * i;
    const double oxygen = 2.0 * s / phi + nO;
    auto expectBalances = [&](const SpeciesVector& x, double nprod) {
      SpeciesVector a;
      for (int j = 0; j < kSpeciesCount; ++j) a[j] = x[j] * nprod;
      for (int j = 0; j < kHC; ++j) EXPECT_GE(a[j], 0.0) << kSpeciesNames[j];
      EXPECT_LE(std::fabs((a[kCO2] + a[kCO]) - nC), 1e-12 * nC) << "C";
      EXPECT_LE(std::fabs((2.0 * a[kH2O] + 2.0 * a[kH2]) - nH), 1e-12 * nH) << "H";
      EXPECT_LE(std::fabs((2.0 * a[kCO2] + a[kCO] + a[kH2O] + 2.0 * a[kO2]) - oxygen), 1e-12 * oxygen) << "O";
      EXPECT_LE(std::fabs(a[kN2] - s * kNitrogenPerOxygen / phi), 1e-12 * a[kN2]) << "N";
    };
    SCOPED_TRACE(testing::Message() << "C" << nC << " H" << nH << " O" << nO << " phi " << phi);
    SpeciesVector x;
    double nprod = 0.0;
    PRDCTS(fuel, phi, x, nprod);
    expectBalances(x, nprod);
    for (int k = 0; k <= 24; ++k) {
      const double T = 1100.0 + 100.0 * k;
      for (double V : {0.5, 5.0, 50.0}) {
        SCOPED_TRACE(testing::Message() << T << " K, " << V << " m3");
        SilentDissociationReport report;
        const RootRule rule = PAREQ6(fuel, T, V, phi, report, x, nprod);
        EXPECT_NE(rule, RootRule::rejected);
        EXPECT_NE(rule, RootRule::keptUnbalanced);
        expectBalances(x, nprod);
      }
    }
  }
}

}  // namespace adiabat_test
