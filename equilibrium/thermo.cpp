// The species' and mixtures' properties from the polynomials.
#include "equilibrium/thermo.h"

#include <cmath>

#include "equilibrium/polynomials.h"

namespace adiabat::equilibrium {

// Evaluates the species' polynomials through reduced(), whose values times kR are cp, h and s, and
// sums them over a mixture's amounts. Each mixture sum takes ln T once and hands it to every
// species; internal energy and cv then follow from enthalpy and cp by the ideal-gas terms.
SpeciesProperties speciesProperties(int species, double T) {
  const Reduced r = reduced(species, T, std::log(T));
  return {kR * r.cp, kR * r.h, kR * r.s};
}

double lnK(const Amounts& nu, double T) {
  const double lnT = std::log(T);
  double sum = 0.0;
  for (int j = 0; j < kSpeciesCount; ++j) {
    if (nu[j] == 0.0) continue;
    const Reduced r = reduced(j, T, lnT);
    // The reduced h is h/R in kelvin, so dividing by T makes the bracket g/(R T), the term whose
    // negated sum is ln K.
    sum += nu[j] * (r.h / T - r.s);
  }
  return -sum;
}

double totalAmount(const Amounts& n) {
  double sum = 0.0;
  for (double v : n) sum += v;
  return sum;
}

ElementAmounts elementAmounts(const Amounts& n) {
  ElementAmounts b{};
  for (int j = 0; j < kSpeciesCount; ++j)
    for (int e = 0; e < kElementCount; ++e) b[e] += atoms(j, e) * n[j];
  return b;
}

double mixtureEnthalpy(const Amounts& n, double T) {
  const double lnT = std::log(T);
  double sum = 0.0;
  for (int j = 0; j < kSpeciesCount; ++j)
    if (n[j] != 0.0) sum += n[j] * (kR * reduced(j, T, lnT).h);
  return sum;
}

// For an ideal gas P V = n R T, so U = H - n R T, with n the total over all species.
double mixtureInternalEnergy(const Amounts& n, double T) { return mixtureEnthalpy(n, T) - totalAmount(n) * kR * T; }

double frozenCp(const Amounts& n, double T) {
  const double lnT = std::log(T);
  double sum = 0.0;
  for (int j = 0; j < kSpeciesCount; ++j)
    if (n[j] != 0.0) sum += n[j] * (kR * reduced(j, T, lnT).cp);
  return sum;
}

double frozenCv(const Amounts& n, double T) { return frozenCp(n, T) - totalAmount(n) * kR; }

double mixtureEntropy(const Amounts& n, double T, double V) {
  const double lnT = std::log(T);
  double sum = 0.0;
  // The test is n > 0, not n != 0 as in the sums above, because the logarithm needs a positive
  // amount.
  for (int j = 0; j < kSpeciesCount; ++j)
    if (n[j] > 0.0) sum += n[j] * (kR * reduced(j, T, lnT).s - kR * std::log(n[j] * kR * T / (V * kP0)));
  return sum;
}

}  // namespace adiabat::equilibrium
