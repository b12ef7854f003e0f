// The seven reactions the full equilibrium's eleven species must satisfy, and
// a state's distance from each: ln of its quotient less ln Kp(T) =
// -dG/(R T), for the tests of the equilibrium and of states derived from it.
#pragma once

#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "equilibrium/thermo.h"

namespace adiabat_test {

// sum nu_j species_j = 0, products positive.
struct Reaction {
  const char* name;
  adiabat::equilibrium::Amounts nu;
};

inline std::vector<Reaction> reactions() {
  using namespace adiabat::equilibrium;
  auto r = [](const char* name, std::initializer_list<std::pair<int, double>> terms) {
    Reaction x{name, {}};
    for (auto [j, v] : terms) x.nu[j] = v;
    return x;
  };
  return {r("CO2 = CO + 1/2 O2", {{kCO2, -1}, {kCO, 1}, {kO2, 0.5}}),
          r("H2O = H2 + 1/2 O2", {{kH2O, -1}, {kH2, 1}, {kO2, 0.5}}),
          r("H2O = OH + 1/2 H2", {{kH2O, -1}, {kOH, 1}, {kH2, 0.5}}),
          r("H2 = 2 H", {{kH2, -1}, {kH, 2}}),
          r("O2 = 2 O", {{kO2, -1}, {kO, 2}}),
          r("N2 = 2 N", {{kN2, -1}, {kN, 2}}),
          r("N2 + O2 = 2 NO", {{kN2, -1}, {kO2, -1}, {kNO, 2}})};
}

// ln of the reaction's quotient of partial pressures over p0 less ln Kp at T,
// for amounts n in V; not a number when a species of it is absent (or below
// the normal doubles).
inline double lnQuotientOverK(const Reaction& r, const adiabat::equilibrium::Amounts& n, double T, double V) {
  using namespace adiabat::equilibrium;
  double lnQ = 0.0;
  for (int j = 0; j < kSpeciesCount; ++j) {
    if (r.nu[j] == 0.0) continue;
    if (!(n[j] >= DBL_MIN)) return NAN;
    lnQ += r.nu[j] * std::log(n[j] * kR * T / (V * kP0));
  }
  return lnQ - lnK(r.nu, T);
}

}  // namespace adiabat_test
