// The sweep's fuels: the library with the alcohols, blends of them by liquid
// volume, and the usual blends by name.
#pragma once

#include <string>
#include <vector>

#include "fuel/fuel.h"

namespace adiabat {

// The sweep's library entry of that name, matched as the library matches a
// name: the library's five, then the alcohols; null when there is none.
const FuelEntry* findSweepLibraryFuel(const FuelName& name);

// A share of a blend: a fuel of the sweep's library, by name, and its
// percentage of the blend's liquid volume.
struct BlendShare {
  std::string fuel;
  double percent = 0.0;
};

// The usual blends, by name, each by liquid volume.
struct BlendPart {
  const char* fuel;
  double percent;
};
struct NamedBlend {
  const char* name;
  BlendPart parts[2];
};
constexpr int kNamedBlendCount = 3;
constexpr NamedBlend kNamedBlends[kNamedBlendCount] = {
    {"E10", {{"PETROL", 90.0}, {"ETHANOL", 10.0}}},
    {"E85", {{"PETROL", 15.0}, {"ETHANOL", 85.0}}},
    {"M15", {{"PETROL", 85.0}, {"METHANOL", 15.0}}},
};

// The percentages of a blend add to 100 within this much.
constexpr double kBlendSumTolerance = 1e-9;

// What keeps the shares from making a blend: a fuel not in the sweep's
// library, a fuel given twice, a share not above 0, or shares that do not add
// to 100; "" when they make one.
std::string blendProblem(const std::vector<BlendShare>& shares);

// Takes the blend of these shares (blendProblem has nothing against them)
// afresh, under the name `label`. Each share's liquid is percent x density kg
// and that over 12 C + H + 16 O kmol; per kmol of blend the atoms, the
// auxiliary value and e0..e3 are the shares' weighted by their kmol, the
// calorific value by their kg; each sum in the order given. A blend of one
// fuel at 100 % is that fuel to the bit.
void takeBlend(const std::vector<BlendShare>& shares, const std::string& label, Fuel& fuel);

// Takes a fuel of the sweep by name afresh: a library fuel, an alcohol, or a
// named blend (its label the name, E10). False, and `fuel` untouched, when
// the name is none of them.
bool takeSweepFuel(const FuelName& name, Fuel& fuel);

// The sweep's library, "METHANE, PROPANE, ..., METHANOL".
std::string sweepLibraryNames();

}  // namespace adiabat
