// What every layer of the model shares: how its decimal constants are held,
// and the fuel's properties as the rest of the program reads them.
#pragma once

namespace adiabat {

// A decimal constant as the program holds it: its single-precision value,
// widened. The model's constants are single-precision values; every result
// reproduces to the bit only when each is held so, not as the nearest double.
constexpr double single(float value) { return static_cast<double>(value); }

struct FuelProperties {
  double lcv = 0.0;             // lower calorific value, kJ/kg
  double carbon_atoms = 0.0;    // per molecule
  double hydrogen_atoms = 0.0;  // per molecule
  double oxygen_atoms = 0.0;    // per molecule: 0 for a hydrocarbon
  double stoich_o2 = 0.0;       // kmol O2 per kmol fuel
  double molar_mass = 0.0;      // kg/kmol
  double aux_value = 0.0;       // kept from the fuel's data, read by nothing
  double n_fuel = 1.0;          // kmol of fuel in the charge: every pass holds 1
};

}  // namespace adiabat
