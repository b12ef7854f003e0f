// The unburned charge as a state of its own: what it holds (fuel, air and
// any burned gas, residual or recirculated) and where it is. Each product
// model turns the composition into its own species (pass/ for the
// six-species model, equilibrium/combustion.h for the full one).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "gas/gas_state.h"
#include "model/model.h"

namespace adiabat::gas {

// kmol of burned gas in the charge: CO2, CO, H2O, H2, O2, N2, indexed by
// gas::Species (kCO2 to kN2, the six-species model's order).
constexpr int kBurnedSpeciesCount = kN2 + 1;
using BurnedGas = std::array<double, kBurnedSpeciesCount>;

// What a charge holds: the fuel, the air for it at equivalence ratio phi (the
// stoichiometric air over phi; each model splits it into O2 and N2 its own
// way), and burned gas beside them (none unless given).
struct ChargeComposition {
  double fuel = 1.0;  // kmol of fuel vapour
  double phi = 1.0;   // of the fuel and the fresh air
  BurnedGas burned{};
  // kmol of fuel whose mixture with its air the burned gas came from: the
  // burned gas holds that fuel's and air's elements, so the whole charge
  // holds those of fuel + burned_fuel kmol of fuel with its air.
  double burned_fuel = 0.0;

  // Whether there is burned gas beside the fuel and the air: an amount that
  // is not 0 (a zero of either sign has no bit set but its sign). By its
  // bits, a dozen instructions in every pass instead of six comparisons.
  bool holdsBurnedGas() const {
    std::uint64_t bits = 0;
    for (double n : burned) {
      std::uint64_t b;
      std::memcpy(&b, &n, sizeof b);
      bits |= b << 1;
    }
    return bits != 0;
  }
};

// The charge at one point of the cycle.
struct ChargeState {
  ChargeComposition composition;
  double T = 0.0;  // K
  double V = 0.0;  // m^3
  double P = 0.0;  // Pa
};

// The water-gas equilibrium constant K = x_CO2 x_H2 / (x_CO x_H2O) of rich
// burned gas, the reaction frozen as the gas cools (Heywood, Internal
// Combustion Engine Fundamentals, 1988, chapter 4: 3.5, the low-temperature
// product rule).
constexpr double kWaterGasConstant = 3.5;

// N2 per O2 in the air the burned gas came from, as the products take it.
constexpr double kBurnedNitrogenPerOxygen = single(3.76f);

// The burned gas of 1 kmol of fuel C_c H_h O_o with its air (s/phi) (O2 +
// 3.76 N2), s = stoich_o2: lean and stoichiometric, complete combustion
// (CO2, H2O, O2, N2); rich, CO2, CO, H2O, H2 and N2 with the water-gas
// equilibrium at kWaterGasConstant. With y the CO amount, a = O - 2 C the
// oxygen atoms beyond all carbon as CO2 (O counting the air's) and b = H/2 -
// a, (C - y)(b - y) = K y (a + y), a quadratic (K - 1) y^2 + ((K - 1) a + C +
// H/2) y - C b = 0 whose one positive root is taken in the form that
// subtracts no like numbers. Its elements are the fuel's and its air's.
inline BurnedGas burnedGasPerFuel(double carbon, double hydrogen, double oxygen, double stoich_o2, double phi) {
  BurnedGas g{};
  const double air_o2 = stoich_o2 / phi;
  const double atoms_o = oxygen + 2.0 * air_o2;
  g[kN2] = (stoich_o2 * kBurnedNitrogenPerOxygen) / phi;
  if (!(phi > 1.0)) {
    g[kCO2] = carbon;
    g[kH2O] = 0.5 * hydrogen;
    g[kO2] = 0.5 * ((atoms_o - 2.0 * carbon) - 0.5 * hydrogen);
    if (g[kO2] < 0.0) g[kO2] = 0.0;  // rounding at phi = 1
    return g;
  }
  const double K = kWaterGasConstant;
  const double a = atoms_o - 2.0 * carbon;
  const double b = 0.5 * hydrogen - a;
  const double qa = K - 1.0;
  const double qb = (K - 1.0) * a + (carbon + 0.5 * hydrogen);
  const double cb = carbon * b;  // -c of the quadratic
  const double root = std::sqrt(qb * qb + (4.0 * qa) * cb);
  const double y = qb >= 0.0 ? (2.0 * cb) / (qb + root) : (root - qb) / (2.0 * qa);
  g[kCO] = y;
  g[kCO2] = carbon - y;
  g[kH2O] = a + y;
  g[kH2] = b - y;
  return g;
}
inline BurnedGas burnedGasPerFuel(const FuelProperties& fuel, double phi) {
  return burnedGasPerFuel(fuel.carbon_atoms, fuel.hydrogen_atoms, fuel.oxygen_atoms, fuel.stoich_o2, phi);
}

// The kmol of a burned gas.
inline double burnedAmount(const BurnedGas& gas) {
  double n = 0.0;
  for (double nj : gas) n += nj;
  return n;
}

// Burned gas of one fuel and ratio has the mass of the fresh mixture it came
// from, so mass fractions count fresh-mixture equivalents. Per fresh mixture,
// EGR (a mass fraction F_e of the intake flow) brings F_e / (1 - F_e) of
// them, and the residual (F_r of the trapped charge) F_r / (1 - F_r) times the
// intake flow, fresh mixture and EGR.
inline double egrEquivalents(double egr) { return egr / (1.0 - egr); }
inline double residualEquivalents(double residual, double egr) {
  return (residual / (1.0 - residual)) * (1.0 + egrEquivalents(egr));
}
inline double burnedEquivalents(double residual, double egr) {
  return egrEquivalents(egr) + residualEquivalents(residual, egr);
}
// The burned gas's mass fraction of the trapped charge, 1 - (1 - F_r)(1 - F_e).
inline double burnedMassFraction(double residual, double egr) { return 1.0 - (1.0 - residual) * (1.0 - egr); }
// The residual fraction of a charge holding `residual` equivalents of it
// beside each fresh mixture and its EGR.
inline double residualFraction(double residual, double egr) {
  return residual / ((1.0 + egrEquivalents(egr)) + residual);
}

// The composition of `fuel` kmol of fresh fuel at phi with `equivalents`
// fresh-mixture equivalents of burned gas per kmol of it, `per_fuel` the burned
// gas of 1 kmol of fuel with its air. No burned gas at all (not even zeros
// times an amount that is not a number) when there are no equivalents.
inline ChargeComposition chargeWithBurnedGas(double fuel, double phi, double equivalents, const BurnedGas& per_fuel) {
  ChargeComposition c;
  c.fuel = fuel;
  c.phi = phi;
  if (!(equivalents > 0.0)) return c;
  c.burned_fuel = equivalents * fuel;
  for (int j = 0; j < kBurnedSpeciesCount; ++j) c.burned[j] = c.burned_fuel * per_fuel[j];
  return c;
}

}  // namespace adiabat::gas
