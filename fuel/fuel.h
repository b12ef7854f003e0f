// Fuel data: the built-in library, the choice of fuel, the fuel data file and
// the fuel summary.
#pragma once

#include "chemistry/species.h"
#include "console/console.h"
#include "model/model.h"

namespace adiabat {

constexpr int kFuelNameLength = 8;

// The unit number the fuel data file is read through (diagnostics show it).
constexpr int kFuelFileUnit = 1;

struct FuelEntry {
  char name[kFuelNameLength + 1];  // blank-padded to 8 characters
  double carbon_atoms;
  double hydrogen_atoms;
  double lcv;        // kJ/kg
  double aux_value;
  double e[4];       // property coefficients e0..e3
};

constexpr int kFuelLibrarySize = 5;

constexpr FuelEntry kFuelLibrary[kFuelLibrarySize] = {
    {"METHANE ", 1.0, 4.0, 50144.0, single(2.87e-7f), {7780.0, single(41.3f), single(-0.0103f), single(1.35e-6f)}},
    {"PROPANE ", 3.0, 8.0, 46440.0, single(2.2e-7f), {1140.0, 121.0, single(-0.0246f), 0.0}},
    {"OCTANE  ", 8.0, 18.0, 44880.0, single(2.2e-7f), {-14280.0, 386.0, single(-0.14f), single(2.22e-5f)}},
    {"PETROL  ", 8.0, 17.0, 44300.0, single(2.2e-7f), {-10800.0, 354.0, single(-0.132f), single(2.12e-5f)}},
    {"BENZENE ", 6.0, 6.0, 40635.0, single(2.87e-7f), {7780.0, single(41.3f), single(-0.0103f), single(1.35e-6f)}},
};

// What the fuel choice keeps for the summary and the fuel's species row.
struct FuelChoice {
  char fuel_name[kFuelNameLength];  // as typed, blank-padded
  double e[4];                      // property coefficients e0..e3
  double energy_constant;           // J/kmol
};

// Asks for the fuel and fills the fuel's properties, the kept choice and the
// fuel's (HC) row of the species table.
void FUDATA(FuelProperties& fuel, FuelChoice& choice, SpeciesData& species);

// Prints the fuel summary.
void FUSHOW(const FuelProperties& fuel, const FuelChoice& choice);

// The library entry named exactly by the 8 characters of `name`, or null.
const FuelEntry* findLibraryFuel(const char name[kFuelNameLength]);

// Takes a library entry's data.
void takeLibraryFuel(const FuelEntry& entry, FuelProperties& fuel, FuelChoice& choice);

// Reads the fuel's data from the two records of an open fuel data file.
void readFuelFile(InputUnit& unit, FuelProperties& fuel, FuelChoice& choice);

// The fuel data file's name: TREL1 with its blanks trimmed, else "trel.1".
// Uses `buffer` for the trimmed name.
const char* fuelFileName(char* buffer, int size);

// Derives the molar mass, the stoichiometric oxygen, the energy constant and
// the fuel's row of the species table.
void deriveFuel(FuelProperties& fuel, FuelChoice& choice, SpeciesData& species);

}  // namespace adiabat
