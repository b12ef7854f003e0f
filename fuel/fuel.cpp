// The fuel: the library, the fuel data file, and what follows from the data.
#include "fuel/fuel.h"

#include <cstring>

#include "console/console.h"
#include "fuel/energy_terms.h"

namespace adiabat {

namespace {

constexpr EditFormat kFuelFileFirstRecord("(3F6.1,2E10.2)");
constexpr EditFormat kFuelFileSecondRecord("(4E10.3)");

// The molar mass, the stoichiometric oxygen, the energy constant and the
// fuel's row of the species table. The energy constant makes combustion at
// 298 K free the lower calorific value: 3.8646e8, 1.1597e8 and 6.0334e6 J are
// the model's internal energies at 298 K of what the atoms burn to and of the
// oxygen they take, -u(CO2) per carbon atom, -u(H2O)/2 per hydrogen atom and
// u(O2) per kmol of O2 (within 0.05 % of what the species table gives); each
// is exact as written.
void deriveFuel(Fuel& fuel) {
  FuelProperties& p = fuel.properties;
  const double* e = fuel.e;
  // The fuel's own oxygen: 16 kg/kmol an atom, and half an O2 less to take
  // from the air. Without it (0) both are the hydrocarbon's sums unchanged.
  p.molar_mass = (p.carbon_atoms * 12.0 + p.hydrogen_atoms) + p.oxygen_atoms * 16.0;
  p.stoich_o2 = (p.hydrogen_atoms * 0.25 + p.carbon_atoms) - p.oxygen_atoms * 0.5;
  double lcv_j_per_kg = p.lcv * 1000.0;
  double energy_298 = (((e[3] * 298.0 + e[2]) * 298.0 + e[1]) * 298.0 + e[0]) * 298.0;
  fuel.energy_constant = lcv_j_per_kg * p.molar_mass - p.carbon_atoms * kCarbonEnergyTerm -
                         p.hydrogen_atoms * kHydrogenEnergyTerm - p.stoich_o2 * kOxygenEnergyTerm - energy_298;
  double* row = fuel.species.row[kHC];
  row[kE] = fuel.energy_constant;
  row[kA] = e[0] / R + 1.0;
  row[kB] = e[1] / R;
  row[kC] = e[2] / R;
  row[kD] = e[3] / R;
}

}  // namespace

FuelName::FuelName(const char* name) : FuelName(name, std::strlen(name)) {}

FuelName::FuelName(const std::string& name) : FuelName(name.data(), name.size()) {}

FuelName::FuelName(const char* name, std::size_t length) {
  std::memset(text_, ' ', kFuelNameLength);
  std::memcpy(text_, name, length < kFuelNameLength ? length : kFuelNameLength);
}

std::string FuelName::trimmed() const {
  std::size_t length = kFuelNameLength;
  while (length > 0 && text_[length - 1] == ' ') --length;
  return std::string(text_, length);
}

bool FuelName::operator==(const FuelName& other) const {
  return std::memcmp(text_, other.text_, kFuelNameLength) == 0;
}

const FuelEntry* findLibraryFuel(const FuelName& name) {
  for (const FuelEntry& entry : kFuelLibrary)
    if (FuelName(entry.name) == name) return &entry;
  return nullptr;
}

bool takeLibraryFuel(const FuelName& name, Fuel& fuel) {
  const FuelEntry* entry = findLibraryFuel(name);
  if (!entry) return false;
  takeFuelData(*entry, name.trimmed(), fuel);
  fuel.summary_name = name;
  return true;
}

void takeFuelData(const FuelEntry& data, const std::string& label, Fuel& fuel) {
  fuel = Fuel{};
  fuel.summary_name = FuelName(label);
  fuel.properties.carbon_atoms = data.carbon_atoms;
  fuel.properties.hydrogen_atoms = data.hydrogen_atoms;
  fuel.properties.oxygen_atoms = data.oxygen_atoms;
  fuel.properties.lcv = data.lcv;
  fuel.properties.aux_value = data.aux_value;
  for (int i = 0; i < 4; ++i) fuel.e[i] = data.e[i];
  deriveFuel(fuel);
  fuel.label = label;
  fuel.name = label;
}

void readFuelFile(const std::string& path, Fuel& fuel) {
  fuel = Fuel{};
  InputUnit& unit = openInputFile(kFuelFileUnit, path.c_str());
  FuelProperties& p = fuel.properties;
  editRead(unit, kFuelFileFirstRecord, {p.carbon_atoms, p.hydrogen_atoms, p.lcv, p.aux_value, p.oxygen_atoms});
  editRead(unit, kFuelFileSecondRecord, {fuel.e[0], fuel.e[1], fuel.e[2], fuel.e[3]});
  deriveFuel(fuel);
  fuel.label = path;
  const std::size_t slash = path.find_last_of('/');
  fuel.name = slash == std::string::npos || slash + 1 == path.size() ? path : path.substr(slash + 1);
}

}  // namespace adiabat
