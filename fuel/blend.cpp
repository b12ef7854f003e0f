// Fuels blended by liquid volume, the sweep's library and its named blends.
#include "fuel/blend.h"
#include "text/numbers.h"

#include <cmath>

namespace adiabat {

namespace {

// The molar mass as the fuel's derivation evaluates it.
double molarMass(const FuelEntry& entry) {
  return (entry.carbon_atoms * 12.0 + entry.hydrogen_atoms) + entry.oxygen_atoms * 16.0;
}

std::string number(double value) { return generalText(value, 15); }

}  // namespace

const FuelEntry* findSweepLibraryFuel(const FuelName& name) {
  if (const FuelEntry* entry = findLibraryFuel(name)) return entry;
  for (const FuelEntry& entry : kAlcohols)
    if (FuelName(entry.name) == name) return &entry;
  return nullptr;
}

std::string blendProblem(const std::vector<BlendShare>& shares) {
  if (shares.empty()) return "no fuels";
  double sum = 0.0;
  for (std::size_t i = 0; i < shares.size(); ++i) {
    const BlendShare& share = shares[i];
    const FuelEntry* entry = findSweepLibraryFuel(share.fuel);
    if (!entry) return "'" + share.fuel + "' is not a fuel of the library (" + sweepLibraryNames() + ")";
    for (std::size_t j = 0; j < i; ++j)
      if (findSweepLibraryFuel(shares[j].fuel) == entry) return std::string(entry->name) + " is given twice";
    if (!(share.percent > 0.0)) return std::string(entry->name) + "'s share must be above 0";
    sum += share.percent;
  }
  if (!(std::fabs(sum - 100.0) <= kBlendSumTolerance))
    return "the shares add to " + number(sum) + " %, not 100";
  return "";
}

void takeBlend(const std::vector<BlendShare>& shares, const std::string& label, Fuel& fuel) {
  std::vector<const FuelEntry*> entries;
  std::vector<double> mass, kmol;
  double total_mass = 0.0, total_kmol = 0.0;
  for (const BlendShare& share : shares) {
    const FuelEntry* entry = findSweepLibraryFuel(share.fuel);
    entries.push_back(entry);
    mass.push_back(share.percent * entry->liquid_density);
    kmol.push_back(mass.back() / molarMass(*entry));
    total_mass += mass.back();
    total_kmol += kmol.back();
  }
  FuelEntry blend{};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const FuelEntry& entry = *entries[i];
    const double by_kmol = kmol[i] / total_kmol;
    const double by_mass = mass[i] / total_mass;
    blend.carbon_atoms += by_kmol * entry.carbon_atoms;
    blend.hydrogen_atoms += by_kmol * entry.hydrogen_atoms;
    blend.oxygen_atoms += by_kmol * entry.oxygen_atoms;
    blend.lcv += by_mass * entry.lcv;
    blend.aux_value += by_kmol * entry.aux_value;
    for (int k = 0; k < 4; ++k) blend.e[k] += by_kmol * entry.e[k];
  }
  takeFuelData(blend, label, fuel);
}

bool takeSweepFuel(const FuelName& name, Fuel& fuel) {
  if (const FuelEntry* entry = findSweepLibraryFuel(name)) {
    takeFuelData(*entry, name.trimmed(), fuel);
    return true;
  }
  for (const NamedBlend& named : kNamedBlends) {
    if (!(FuelName(named.name) == name)) continue;
    std::vector<BlendShare> shares;
    for (const BlendPart& part : named.parts) shares.push_back({part.fuel, part.percent});
    takeBlend(shares, named.name, fuel);
    return true;
  }
  return false;
}

std::string sweepLibraryNames() {
  std::string names;
  for (const FuelEntry& entry : kFuelLibrary) names += std::string(entry.name) + ", ";
  for (const FuelEntry& entry : kAlcohols) names += std::string(entry.name) + ", ";
  return names.substr(0, names.size() - 2);
}

}  // namespace adiabat
