// The species' NASA polynomials as the room reads them: cp/R, h/R and s/R
// at T, and the atoms of each species. Internal to the equilibrium.
#pragma once

#include <array>

#include "equilibrium/species_data.h"

namespace adiabat::equilibrium {

// cp/R, h/R and s/R of species j at T, lnT = ln T: the one place the polynomials are read.
struct Reduced {
  double cp, h, s;
};
inline Reduced reduced(int j, double T, double lnT) {
  const std::array<double, 7>& a = T < kTmid ? kSpeciesTable[j].low : kSpeciesTable[j].high;
  Reduced r;
  r.cp = a[0] + T * (a[1] + T * (a[2] + T * (a[3] + T * a[4])));
  r.h = a[5] + T * (a[0] + T * (a[1] / 2.0 + T * (a[2] / 3.0 + T * (a[3] / 4.0 + T * a[4] / 5.0))));
  r.s = a[0] * lnT + a[6] + T * (a[1] + T * (a[2] / 2.0 + T * (a[3] / 3.0 + T * a[4] / 4.0)));
  return r;
}

inline int atoms(int j, int e) { return kSpeciesTable[j].atoms[e]; }

}  // namespace adiabat::equilibrium
