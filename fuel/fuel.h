// The fuel: the built-in library, a fuel taken from it by name or read from a
// fuel data file, and what is derived from its data.
#pragma once

#include <string>

#include "chemistry/species.h"
#include "model/model.h"

namespace adiabat {

constexpr int kFuelNameLength = 8;

// The unit number the fuel data file is read through (diagnostics show it).
constexpr int kFuelFileUnit = 1;

// A fuel's name as the library matches it and the summary prints it: the
// first eight characters, blank-padded. Names are padded and trimmed here only.
class FuelName {
 public:
  FuelName() : FuelName("") {}
  FuelName(const char* name);         // NOLINT: a name converts
  FuelName(const std::string& name);  // NOLINT
  char* data() { return text_; }
  const char* data() const { return text_; }
  // Without its trailing blanks.
  std::string trimmed() const;
  bool operator==(const FuelName& other) const;

 private:
  FuelName(const char* name, std::size_t length);
  char text_[kFuelNameLength];
};

// A row of the library. Its values are the model's own fuel data, each held
// as its single-precision value: the atoms, the lower calorific value, the
// auxiliary value (kept, read by nothing), and the property coefficients of
// the fuel vapour's molar internal energy, T (e0 + e1 T + e2 T^2 + e3 T^3)
// above its energy constant, J/kmol.
struct FuelEntry {
  const char* name;
  double carbon_atoms;
  double hydrogen_atoms;
  double lcv;        // kJ/kg
  double aux_value;
  double e[4];       // property coefficients e0..e3
};

constexpr int kFuelLibrarySize = 5;

// BENZENE carries METHANE's auxiliary value and property coefficients, as the
// model's data has them.
constexpr FuelEntry kFuelLibrary[kFuelLibrarySize] = {
    {"METHANE", 1.0, 4.0, 50144.0, single(2.87e-7f), {7780.0, single(41.3f), single(-0.0103f), single(1.35e-6f)}},
    {"PROPANE", 3.0, 8.0, 46440.0, single(2.2e-7f), {1140.0, 121.0, single(-0.0246f), 0.0}},
    {"OCTANE", 8.0, 18.0, 44880.0, single(2.2e-7f), {-14280.0, 386.0, single(-0.14f), single(2.22e-5f)}},
    {"PETROL", 8.0, 17.0, 44300.0, single(2.2e-7f), {-10800.0, 354.0, single(-0.132f), single(2.12e-5f)}},
    {"BENZENE", 6.0, 6.0, 40635.0, single(2.87e-7f), {7780.0, single(41.3f), single(-0.0103f), single(1.35e-6f)}},
};

// A fuel as both programs take it.
struct Fuel {
  FuelProperties properties;
  double e[4] = {};              // property coefficients e0..e3
  double energy_constant = 0.0;  // J/kmol
  SpeciesData species = kInitialSpeciesData;  // with the fuel's (HC) row
  FuelName summary_name;  // what the dialogue's summary shows: the name as typed
  std::string label;      // the library name, or the fuel data file's path as given
  std::string name;       // for titles: the library name, or the file's base name
};

// The library entry of that name (all eight characters count, case too), or null.
const FuelEntry* findLibraryFuel(const FuelName& name);

// Takes the library fuel of that name afresh; false, and `fuel` untouched,
// when the library has none.
bool takeLibraryFuel(const FuelName& name, Fuel& fuel);

// Reads the fuel data file at `path` afresh. A failure goes through the
// console layer's run handlers, which name the file.
void readFuelFile(const std::string& path, Fuel& fuel);

}  // namespace adiabat
