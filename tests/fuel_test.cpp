// Fuel data that can and cannot describe a real fuel.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "fuel/blend.h"
#include "fuel/fuel.h"
#include "fuel/plausible.h"
#include "tests/element_balances.h"
#include "tests/file_text.h"

namespace adiabat {
namespace {

// The fuel a data file of these two lines gives.
Fuel fuelFromFile(const std::string& first, const std::string& second) {
  char folder[] = "/tmp/adiabat-fuel-XXXXXX";
  EXPECT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/fuel.trel";
  adiabat_test::writeWhole(path, first + "\n" + second + "\n");
  Fuel fuel;
  readFuelFile(path, fuel);
  std::remove(path.c_str());
  rmdir(folder);
  return fuel;
}

TEST(Fuel, EveryLibraryFuelIsPlausible) {
  for (const FuelEntry& entry : kFuelLibrary) {
    SCOPED_TRACE(entry.name);
    Fuel fuel;
    ASSERT_TRUE(takeLibraryFuel(entry.name, fuel));
    EXPECT_EQ(implausibleFuel(fuel), "");
  }
  // The sweep's too: the alcohols and the named blends.
  std::vector<std::string> names;
  for (const FuelEntry& entry : kAlcohols) names.push_back(entry.name);
  for (const NamedBlend& blend : kNamedBlends) names.push_back(blend.name);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Fuel fuel;
    ASSERT_TRUE(takeSweepFuel(name, fuel));
    EXPECT_FALSE(takeLibraryFuel(name, fuel));  // the dialogue's library stays the five
    EXPECT_EQ(implausibleFuel(fuel), "");
  }
}

// Files as docs/fuels.md writes them (heptane, hydrogen) are accepted; free-form
// or whole numbers, read by the fixed columns, and data no fuel can have are
// refused with their reason.
TEST(Fuel, ImplausibleDataAreRefusedWithTheirReason) {
  const struct {
    const char* what;
    const char* first;
    const char* second;
    const char* reason;  // a part of the reason; empty when accepted
  } cases[] = {
      {"heptane", "   7.0  16.044566.  2.20E-07", "-1.250E+04 3.378E+02-1.225E-01 1.943E-05", ""},
      {"hydrogen", "   0.0   2.01.20E5  2.20E-07", " 2.023E+04-6.802E-02 8.040E-04-1.201E-07", ""},
      {"free format", "8.0 18.0 44310.0 0.0", "-4.334E+04 4.596E+02 -2.055E-01 4.187E-05", "heat release"},
      {"whole numbers", "     8    18 44310", "-1.250E+04 3.378E+02-1.225E-01 1.943E-05", "heat release"},
      {"no atoms", "   0.0   0.044000.", "-1.250E+04 3.378E+02-1.225E-01 1.943E-05", "no carbon and no hydrogen"},
      {"negative carbon", "  -1.0   4.050000.", " 7.780E+03 4.130E+01-1.030E-02 1.350E-06", "negative atom count"},
      // Octane's data with -0.5 oxygen atoms (and -50, its implied decimals).
      {"negative oxygen", "   8.0  18.044300.  2.20E-07      -0.5", "-1.080E+04 3.540E+02-1.320E-01 2.120E-05",
       "negative atom count"},
      {"negative oxygen, whole", "   8.0  18.044300.  2.20E-07       -50", "-1.080E+04 3.540E+02-1.320E-01 2.120E-05",
       "negative atom count"},
      {"zero LCV", "   8.0  18.0    0.", "-1.428E+04 3.860E+02-1.400E-01 2.220E-05", "heat release"},
      {"cv negative hot", "   8.0  18.044880.", "-1.428E+04 3.860E+02-1.400E-01 0.000E+00", "heat capacity"},
      {"cv negative cold", "   1.0   4.050144.", "-9.000E+04 4.130E+01 0.000E+00 0.000E+00", "heat capacity"},
      {"no heat capacity", "   1.0   4.050144.", "", "heat capacity"},
      // cv = (T - 1000)^2 - 100: positive at 250 and 2000 K, negative between.
      {"cv negative between", "   1.0   4.050144.", " 9.999E+05-1.000E+03 3.333E-01 0.000E+00", "heat capacity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Fuel fuel = fuelFromFile(c.first, c.second);
    const std::string reason = implausibleFuel(fuel);
    if (*c.reason == '\0')
      EXPECT_EQ(reason, "");
    else
      EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

// What a misread file was read as, with the columns, for the message.
TEST(Fuel, TheValuesReadAreNamedWithTheirColumns) {
  const Fuel fuel = fuelFromFile("8.0 18.0 44310.0 0.0", "-4.334E+04 4.596E+02 -2.055E-01 4.187E-05");
  EXPECT_EQ(fuelFileValues(fuel),
            "carbon 8.018 (columns 1-6), hydrogen 0.0443 (columns 7-12), LCV 10 kJ/kg (columns 13-18), oxygen 0 "
            "(columns 29-38) on the first line; e0..e3 -43340, 459.6, -2.055, 14.187 (columns 1-10, 11-20, 21-30, "
            "31-40) on the second");
  const Fuel oxygen = fuelFromFile("   8.0  18.044300.  2.20E-07       -50", "-1.080E+04 3.540E+02-1.320E-01 2.120E-05");
  EXPECT_NE(fuelFileValues(oxygen).find("kJ/kg (columns 13-18), oxygen -0.5 (columns 29-38) on the first line"),
            std::string::npos)
      << fuelFileValues(oxygen);
}

// ------------------------------------------------ the sweep's fuels and blends

// |actual - expected| within tol of expected.
void expectRelative(double actual, double expected, double tol, const char* what) {
  EXPECT_LE(std::fabs(actual - expected), tol * std::fabs(expected))
      << what << ": actual " << actual << ", expected " << expected;
}

// The blends against a hand calculation, with the densities as decimals
// (the library holds them in single precision, which moves the results by
// under 3e-8), each figure to 8 digits.
//
// E10, PETROL 90 % + ETHANOL 10 % by volume; PETROL C8H17, M 113, 744.7 kg/m^3,
// 44300 kJ/kg; ETHANOL C2H6O, M 46, 789.3 kg/m^3, 26803 kJ/kg:
//   kg    90 x 744.7 = 67023 and 10 x 789.3 = 7893, together 74916
//   kmol  67023 / 113 = 593.12389 and 7893 / 46 = 171.58696, together 764.71085
//   by kmol 0.77561851 and 0.22438149; by mass 0.89464200 and 0.10535800
//   C = 8 x 0.77561851 + 2 x 0.22438149 = 6.6537111
//   H = 17 x 0.77561851 + 6 x 0.22438149 = 14.531804
//   O = 0.22438149
//   M = 12 C + H + 16 O = 97.966440 (= 74916 / 764.71085)
//   LCV = 0.89464200 x 44300 + 0.10535800 x 26803 = 42456.551 kJ/kg
// E85, PETROL 15 % + ETHANOL 85 %:
//   kg    15 x 744.7 = 11170.5 and 85 x 789.3 = 67090.5, together 78261
//   kmol  98.853982 and 1458.4891, together 1557.3431
//   by kmol 0.063476046 and 0.93652395; by mass 0.14273393 and 0.85726607
//   C = 2.3808563, H = 6.6982365, O = 0.93652395, M = 50.252895 (= 78261 / 1557.3431)
//   LCV = 0.14273393 x 44300 + 0.85726607 x 26803 = 29300.416 kJ/kg
TEST(Blend, E10AndE85AgainstAHandCalculation) {
  const struct {
    const char* name;
    std::vector<BlendShare> shares;
    double C, H, O, M, lcv;
  } cases[] = {
      {"E10", {{"PETROL", 90.0}, {"ETHANOL", 10.0}}, 6.6537111, 14.531804, 0.22438149, 97.966440, 42456.551},
      {"E85", {{"PETROL", 15.0}, {"ETHANOL", 85.0}}, 2.3808563, 6.6982365, 0.93652395, 50.252895, 29300.416},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fuel named, blend;
    ASSERT_TRUE(takeSweepFuel(c.name, named));
    ASSERT_EQ(blendProblem(c.shares), "");
    takeBlend(c.shares, "PETROL+ETHANOL", blend);
    for (const Fuel* fuel : {&named, &blend}) {
      const FuelProperties& p = fuel->properties;
      expectRelative(p.carbon_atoms, c.C, 5e-8, "C");
      expectRelative(p.hydrogen_atoms, c.H, 5e-8, "H");
      expectRelative(p.oxygen_atoms, c.O, 5e-8, "O");
      expectRelative(p.molar_mass, c.M, 5e-8, "M");
      expectRelative(p.lcv, c.lcv, 5e-8, "LCV");
    }
    EXPECT_EQ(named.label, c.name);
    EXPECT_EQ(blend.label, "PETROL+ETHANOL");
  }
}

// A blend of one fuel is that fuel to the bit. The vapour of M15 (PETROL 85 %
// + METHANOL 15 % by volume: 85 x 744.7 = 63299.5 kg over 113, 560.17257 kmol;
// 15 x 791.8 = 11877 kg over 32, 371.15625 kmol) has the heat capacity of
// 0.60147668 kmol of PETROL's and 0.39852332 of METHANOL's.
TEST(Blend, OneFuelIsItselfAndTheVapourIsWeightedByKmol) {
  for (const char* name : {"METHANE", "PETROL", "ETHANOL", "METHANOL"}) {
    SCOPED_TRACE(name);
    Fuel pure, blend;
    ASSERT_TRUE(takeSweepFuel(name, pure));
    takeBlend({{name, 100.0}}, name, blend);
    const FuelProperties &a = pure.properties, &b = blend.properties;
    for (auto [x, y] : {std::pair{a.carbon_atoms, b.carbon_atoms}, {a.hydrogen_atoms, b.hydrogen_atoms},
                        {a.oxygen_atoms, b.oxygen_atoms}, {a.lcv, b.lcv}, {a.aux_value, b.aux_value},
                        {a.molar_mass, b.molar_mass}, {a.stoich_o2, b.stoich_o2},
                        {pure.energy_constant, blend.energy_constant}})
      EXPECT_EQ(x, y);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(pure.e[k], blend.e[k]) << "e" << k;
  }
  Fuel petrol, methanol, m15;
  ASSERT_TRUE(takeSweepFuel("PETROL", petrol));
  ASSERT_TRUE(takeSweepFuel("METHANOL", methanol));
  ASSERT_TRUE(takeSweepFuel("M15", m15));
  for (double T : {300.0, 1000.0, 2000.0}) {
    SCOPED_TRACE(testing::Message() << T << " K");
    expectRelative(vapourHeatCapacity(m15.e, T),
                   0.60147668 * vapourHeatCapacity(petrol.e, T) + 0.39852332 * vapourHeatCapacity(methanol.e, T), 5e-8,
                   "cv");
  }
}

// Shares that make no blend, each with its reason; shares adding to 100 within
// 1e-9 make one.
TEST(Blend, SharesThatMakeNoBlend) {
  const struct {
    std::vector<BlendShare> shares;
    const char* problem;  // empty when they make a blend
  } cases[] = {
      {{{"PETROL", 90.0}, {"ETHANOL", 5.0}}, "the shares add to 95 %, not 100"},
      {{{"PETROL", 90.0}, {"ETHANOL", 10.00001}}, "the shares add to 100.00001 %, not 100"},
      {{{"PETROL", 90.0}, {"GASOHOL", 10.0}},
       "'GASOHOL' is not a fuel of the library (METHANE, PROPANE, OCTANE, PETROL, BENZENE, ETHANOL, METHANOL)"},
      {{{"E10", 100.0}},
       "'E10' is not a fuel of the library (METHANE, PROPANE, OCTANE, PETROL, BENZENE, ETHANOL, METHANOL)"},
      {{{"PETROL", 90.0}, {"PETROL  and more", 10.0}}, "PETROL is given twice"},  // matched on eight characters
      {{{"PETROL", 100.0}, {"ETHANOL", 0.0}}, "ETHANOL's share must be above 0"},
      {{{"PETROL", 110.0}, {"ETHANOL", -10.0}}, "ETHANOL's share must be above 0"},
      {{}, "no fuels"},
      {{{"PETROL", 33.3}, {"ETHANOL", 33.3}, {"METHANOL", 33.4}}, ""},
      {{{"PETROL", 50.0}, {"ETHANOL", 50.0000000001}}, ""},
      {{{"BENZENE", 100.0}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    EXPECT_EQ(blendProblem(c.shares), c.problem);
  }
}

// The sweep's fuels with oxygen: their complete and dissociated products keep
// every element balance (the balances of fuels made of ETHANOL's and METHANOL's
// atoms are the chemistry test's; here they are taken as the sweep takes them,
// the blends' atoms fractional), and at phi = 1 complete combustion leaves
// neither O2 nor CO, none at all for the alcohols.
TEST(SweepFuels, OxygenatedFuelsKeepEveryElementBalance) {
  for (const char* name : {"ETHANOL", "METHANOL", "E10", "E85", "M15"}) {
    SCOPED_TRACE(name);
    Fuel fuel;
    ASSERT_TRUE(takeSweepFuel(name, fuel));
    fuel.properties.n_fuel = 1.0;  // as the charge holds it
    adiabat_test::expectElementBalancesHold(fuel.properties);
    SpeciesVector x;
    double nprod = 0.0;
    PRDCTS(fuel.properties, 1.0, x, nprod);
    const double exact = fuel.properties.oxygen_atoms == 1.0 ? 0.0 : 1e-12;
    EXPECT_LE(x[kO2] * nprod, exact * fuel.properties.carbon_atoms);
    EXPECT_LE(x[kCO] * nprod, exact * fuel.properties.carbon_atoms);
  }
}

}  // namespace
}  // namespace adiabat
