// Fuel data that can and cannot describe a real fuel.
#include <string>

#include <gtest/gtest.h>

#include "fuel/fuel.h"
#include "fuel/plausible.h"

namespace adiabat {
namespace {

struct FuelData {
  double carbon, hydrogen, lcv;
  double e[4];
};

// The derived fuel as the programs derive it.
std::string verdict(const FuelData& data) {
  FuelProperties fuel;
  fuel.carbon_atoms = data.carbon;
  fuel.hydrogen_atoms = data.hydrogen;
  fuel.lcv = data.lcv;
  FuelChoice choice{};
  for (int i = 0; i < 4; ++i) choice.e[i] = data.e[i];
  SpeciesData species = kInitialSpeciesData;
  deriveFuel(fuel, choice, species);
  return implausibleFuel(fuel, choice.e);
}

TEST(Fuel, EveryLibraryFuelIsPlausible) {
  for (const FuelEntry& entry : kFuelLibrary) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(verdict({entry.carbon_atoms, entry.hydrogen_atoms, entry.lcv,
                       {entry.e[0], entry.e[1], entry.e[2], entry.e[3]}}),
              "");
  }
}

// The example files' data (heptane, hydrogen) and data misread from free-form
// or whole-number records, each with the reason it is refused.
TEST(Fuel, ImplausibleDataAreRefusedWithTheirReason) {
  const struct {
    const char* what;
    FuelData data;
    const char* reason;  // a part of the reason; empty when accepted
  } cases[] = {
      {"heptane", {7.0, 16.0, 44566.0, {-1.25e4, 3.378e2, -1.225e-1, 1.943e-5}}, ""},
      {"hydrogen", {0.0, 2.0, 1.2e5, {2.023e4, -6.802e-2, 8.04e-4, -1.201e-7}}, ""},
      {"free format", {8.018, 0.0443, 10.0, {-4.334e4, 4.596e2, -2.055e-1, 4.187e-5}}, "heat release"},
      {"whole numbers", {0.8, 1.8, 4431.0, {-1.25e4, 3.378e2, -1.225e-1, 1.943e-5}}, "heat release"},
      {"no atoms", {0.0, 0.0, 44000.0, {7780.0, 41.3, -0.0103, 1.35e-6}}, "no carbon and no hydrogen"},
      {"negative carbon", {-1.0, 4.0, 50000.0, {7780.0, 41.3, -0.0103, 1.35e-6}}, "negative atom count"},
      {"zero LCV", {8.0, 18.0, 0.0, {-14280.0, 386.0, -0.14, 2.22e-5}}, "heat release"},
      {"LCV ten times", {8.0, 18.0, 448800.0, {-14280.0, 386.0, -0.14, 2.22e-5}}, "heat release"},
      {"cv negative hot", {8.0, 18.0, 44880.0, {-14280.0, 386.0, -0.14, 0.0}}, "heat capacity"},
      {"cv negative cold", {1.0, 4.0, 50144.0, {-90000.0, 41.3, 0.0, 0.0}}, "heat capacity"},
      {"cv zero", {1.0, 4.0, 50144.0, {0.0, 0.0, 0.0, 0.0}}, "heat capacity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string reason = verdict(c.data);
    if (*c.reason == '\0')
      EXPECT_EQ(reason, "");
    else
      EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

// The heat capacity's least value may lie inside the range, not at its ends.
TEST(Fuel, VapourHeatCapacityIsCheckedBetweenTheEnds) {
  // cv = (T - 1000)^2 - 100: e0 = 1e6 - 100, 2 e1 = -2000, 3 e2 = 1.
  const double e[4] = {1e6 - 100.0, -1000.0, 1.0 / 3.0, 0.0};
  EXPECT_GT(vapourHeatCapacity(e, 250.0), 0.0);
  EXPECT_GT(vapourHeatCapacity(e, 2000.0), 0.0);
  EXPECT_LT(vapourHeatCapacity(e, 1000.0), 0.0);
  EXPECT_NE(verdict({1.0, 4.0, 50144.0, {e[0], e[1], e[2], e[3]}}).find("heat capacity"), std::string::npos);
}

}  // namespace
}  // namespace adiabat
