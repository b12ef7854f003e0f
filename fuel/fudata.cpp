#include <cstdlib>
#include <cstring>

#include "fuel/energy_terms.h"
#include "fuel/fuel.h"

namespace adiabat {

namespace {
constexpr EditFormat kFuelFileFirstRecord("(3F6.1,2E10.2)");
constexpr EditFormat kFuelFileSecondRecord("(4E10.3)");
constexpr EditFormat kFuelName("(A8)");
constexpr EditFormat kFuelSummary("(/'  Fuel is ',A8,' of composition:-'//'  Carbon  ',F6.1/'  Hydrogen',F6.1)");
constexpr EditFormat kCalorificValue("(/'  Lower Calorific Value =',F8.1,' kJ/kg.')");
}  // namespace

const FuelEntry* findLibraryFuel(const char name[kFuelNameLength]) {
  for (const FuelEntry& entry : kFuelLibrary)
    if (std::memcmp(entry.name, name, kFuelNameLength) == 0) return &entry;
  return nullptr;
}

void takeLibraryFuel(const FuelEntry& entry, FuelProperties& fuel, FuelChoice& choice) {
  fuel.carbon_atoms = entry.carbon_atoms;
  fuel.hydrogen_atoms = entry.hydrogen_atoms;
  fuel.lcv = entry.lcv;
  fuel.aux_value = entry.aux_value;
  for (int i = 0; i < 4; ++i) choice.e[i] = entry.e[i];
}

void readFuelFile(InputUnit& unit, FuelProperties& fuel, FuelChoice& choice) {
  editRead(unit, kFuelFileFirstRecord, {fuel.carbon_atoms, fuel.hydrogen_atoms, fuel.lcv, fuel.aux_value});
  editRead(unit, kFuelFileSecondRecord, {choice.e[0], choice.e[1], choice.e[2], choice.e[3]});
}

const char* fuelFileName(char* buffer, int size) {
  const char* value = std::getenv("TREL1");
  if (value) {
    const char* first = value;
    while (*first == ' ') ++first;
    const char* last = first + std::strlen(first);
    while (last > first && last[-1] == ' ') --last;
    int length = static_cast<int>(last - first);
    if (length > 0 && length < size) {
      std::memcpy(buffer, first, static_cast<std::size_t>(length));
      buffer[length] = '\0';
      return buffer;
    }
    if (length > 0) return value;  // too long to trim here: taken as it stands
  }
  return "trel.1";
}

void deriveFuel(FuelProperties& fuel, FuelChoice& choice, SpeciesData& species) {
  const double* e = choice.e;
  fuel.molar_mass = fuel.carbon_atoms * 12.0 + fuel.hydrogen_atoms;
  fuel.stoich_o2 = fuel.hydrogen_atoms * 0.25 + fuel.carbon_atoms;
  double lcv_j_per_kg = fuel.lcv * 1000.0;
  double energy_298 = (((e[3] * 298.0 + e[2]) * 298.0 + e[1]) * 298.0 + e[0]) * 298.0;
  choice.energy_constant = lcv_j_per_kg * fuel.molar_mass - fuel.carbon_atoms * kCarbonEnergyTerm -
                           fuel.hydrogen_atoms * kHydrogenEnergyTerm - fuel.stoich_o2 * kOxygenEnergyTerm - energy_298;
  double* row = species.row[kHC];
  row[kE] = choice.energy_constant;
  row[kA] = e[0] / R + 1.0;
  row[kB] = e[1] / R;
  row[kC] = e[2] / R;
  row[kD] = e[3] / R;
}

void FUDATA(FuelProperties& fuel, FuelChoice& choice, SpeciesData& species) {
  listWrite({"Enter the fuel type ? "});
  editRead(consoleInput(), kFuelName, {EditInItem(choice.fuel_name, kFuelNameLength)});
  if (const FuelEntry* entry = findLibraryFuel(choice.fuel_name)) {
    takeLibraryFuel(*entry, fuel, choice);
  } else {
    static char name[4096];
    readFuelFile(openInputFile(kFuelFileUnit, fuelFileName(name, sizeof name)), fuel, choice);
  }
  deriveFuel(fuel, choice, species);
}

void FUSHOW(const FuelProperties& fuel, const FuelChoice& choice) {
  editWrite(kFuelSummary,
            {EditOutItem(choice.fuel_name, kFuelNameLength), fuel.carbon_atoms, fuel.hydrogen_atoms});
  editWrite(kCalorificValue, {fuel.lcv});
}

}  // namespace adiabat
