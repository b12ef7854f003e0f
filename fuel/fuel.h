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
// auxiliary value (kept, read by nothing), the property coefficients of the
// fuel vapour's molar internal energy, T (e0 + e1 T + e2 T^2 + e3 T^3) above
// its energy constant, J/kmol, and the liquid's density, which only a blend
// by volume reads.
struct FuelEntry {
  const char* name;
  double carbon_atoms;
  double hydrogen_atoms;
  double oxygen_atoms;
  double lcv;        // kJ/kg
  double aux_value;
  double e[4];       // property coefficients e0..e3
  double liquid_density;  // kg/m^3
};

constexpr int kFuelLibrarySize = 5;

// BENZENE carries METHANE's auxiliary value and property coefficients, as the
// model's data has them. The liquid densities: PETROL 744.7 kg/m^3, a pump
// petrol's; OCTANE (n-octane) 0.7025 and BENZENE 0.8765 g/cm^3 at 20 C
// (CRC Handbook of Chemistry and Physics, Physical Constants of Organic
// Compounds); METHANE and PROPANE, gases at 20 C, as saturated liquids at
// their normal boiling points, 111.67 K and 231.04 K (Perry's Chemical
// Engineers' Handbook, 7th ed., table 2-30, the DIPPR equation 105
// correlation: 422.5 and 582.6 kg/m^3).
constexpr FuelEntry kFuelLibrary[kFuelLibrarySize] = {
    {"METHANE", 1.0, 4.0, 0.0, 50144.0, single(2.87e-7f), {7780.0, single(41.3f), single(-0.0103f), single(1.35e-6f)},
     422.5},
    {"PROPANE", 3.0, 8.0, 0.0, 46440.0, single(2.2e-7f), {1140.0, 121.0, single(-0.0246f), 0.0}, single(582.6f)},
    {"OCTANE", 8.0, 18.0, 0.0, 44880.0, single(2.2e-7f), {-14280.0, 386.0, single(-0.14f), single(2.22e-5f)}, 702.5},
    {"PETROL", 8.0, 17.0, 0.0, 44300.0, single(2.2e-7f), {-10800.0, 354.0, single(-0.132f), single(2.12e-5f)},
     single(744.7f)},
    {"BENZENE", 6.0, 6.0, 0.0, 40635.0, single(2.87e-7f), {7780.0, single(41.3f), single(-0.0103f), single(1.35e-6f)},
     876.5},
};

// The alcohols, which the sweep knows beside the library; the dialogue's
// library stays the five above (a name it does not know reads the fuel data
// file, examples/ethanol.trel and examples/methanol.trel for these).
// C2H5OH and CH3OH: the lower calorific values of the liquids at 25 C with
// the water as vapour, from the enthalpies of formation (kJ/kmol) CO2
// -393,520, H2O(g) -241,820, C2H5OH(l) -277,690 and CH3OH(l) -238,660 and
// molar masses 46.069 and 32.042. e0..e3 are the least-squares fit of the
// vapour's cv = cp - R over 298-1500 K (every kelvin) to NASA 7-coefficient
// cp: ethanol's of the 8/88 set (Burcat's tables), methanol's as in GRI-Mech
// 3.0, both with R = 8314.46 J/(kmol K). The fit's cv lies within 1.85 %
// (ethanol) and 3.63 % (methanol) of the data's, at 298 K where it is worst
// (cp within 1.61 % and 2.94 %), within 0.63 % and 1.14 % above 400 K, and
// 0.33 % and 0.57 % rms. The densities are the liquids' near 20 C.
constexpr int kAlcoholCount = 2;
constexpr FuelEntry kAlcohols[kAlcoholCount] = {
    {"ETHANOL", 2.0, 6.0, 1.0, 26803.0, single(2.2e-7f), {-8829.0, 129.5, single(-0.05007f), single(8.561e-6f)},
     single(789.3f)},
    {"METHANOL", 1.0, 4.0, 1.0, 19927.0, single(2.2e-7f),
     {2532.0, single(60.62f), single(-0.01666f), single(1.854e-6f)}, single(791.8f)},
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

// Takes a fuel of these data afresh, as a library fuel is taken, under the
// name `label`: the properties derived from them (the entry's name is not read).
void takeFuelData(const FuelEntry& data, const std::string& label, Fuel& fuel);

// Reads the fuel data file at `path` afresh. A failure goes through the
// console layer's run handlers, which name the file.
void readFuelFile(const std::string& path, Fuel& fuel);

}  // namespace adiabat
