// The eleven species' thermodynamic properties (species_data.h) and those
// of a mixture of given amounts.
#pragma once

#include <array>

#include "equilibrium/species_data.h"

namespace adiabat::equilibrium {

using Amounts = std::array<double, kSpeciesCount>;         // kmol of each species
using ElementAmounts = std::array<double, kElementCount>;  // kmol of atoms: C, H, O, N

// ---- One species at T (J/kmol, J/(kmol K); s and g at kP0) ----------------

struct SpeciesProperties {
  double cp = 0.0;
  double h = 0.0;
  double s = 0.0;
};

// The one evaluation of the polynomials; the rest follow from it.
SpeciesProperties speciesProperties(int species, double T);

inline double cp(int j, double T) { return speciesProperties(j, T).cp; }
inline double cv(int j, double T) { return speciesProperties(j, T).cp - kR; }
inline double enthalpy(int j, double T) { return speciesProperties(j, T).h; }
inline double internalEnergy(int j, double T) { return speciesProperties(j, T).h - kR * T; }
inline double entropy(int j, double T) { return speciesProperties(j, T).s; }
inline double gibbs(int j, double T) {
  const SpeciesProperties p = speciesProperties(j, T);
  return p.h - T * p.s;
}

// ln Kp at kP0 of the reaction sum_j nu_j species_j = 0 (products positive):
// -sum_j nu_j g_j(T) / (R T).
double lnK(const Amounts& nu, double T);

// ---- A mixture of given amounts ----------------------------------------------

double totalAmount(const Amounts& n);
ElementAmounts elementAmounts(const Amounts& n);
double mixtureInternalEnergy(const Amounts& n, double T);  // J
double mixtureEnthalpy(const Amounts& n, double T);        // J
double frozenCv(const Amounts& n, double T);               // J/K
double frozenCp(const Amounts& n, double T);               // J/K
// J/K: sum n_j (s_j(T) - R ln(n_j R T / (V kP0))); absent species add nothing.
double mixtureEntropy(const Amounts& n, double T, double V);

}  // namespace adiabat::equilibrium
