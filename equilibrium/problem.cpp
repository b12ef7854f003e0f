// The problem an element set poses: which elements and species take part,
// and complete combustion as the estimate a cold start begins from.
#include "equilibrium/element_potentials.h"
#include "equilibrium/polynomials.h"

namespace adiabat::equilibrium {

namespace {

// Oxygen within this fraction of the carbon: all carbon is CO, nothing else holds C or O.
constexpr double kAllCarbonAsCO = 1e-13;

}  // namespace

Problem problemOf(const ElementAmounts& b_in) {
  Problem pb;
  pb.b = b_in;
  for (double v : b_in)
    if (!(v >= 0.0) || !std::isfinite(v)) {
      pb.status = Status::noSolution;
      return pb;
    }
  std::array<bool, kElementCount> present{};
  for (int e = 0; e < kElementCount; ++e) present[e] = pb.b[e] > 0.0;
  if (present[kCarbon]) {
    const double excess = pb.b[kOxygen] - pb.b[kCarbon];
    if (excess < -kAllCarbonAsCO * pb.b[kCarbon]) {
      pb.status = Status::noSolution;
      return pb;
    }
    if (excess <= kAllCarbonAsCO * pb.b[kCarbon]) {
      pb.fixed[kCO] = pb.b[kCarbon];
      pb.n_fixed = pb.b[kCarbon];
      pb.b[kCarbon] = 0.0;
      pb.b[kOxygen] = 0.0;
      present[kCarbon] = present[kOxygen] = false;
    }
  }
  for (int e = 0; e < kElementCount; ++e)
    if (present[e]) pb.element[pb.m++] = e;
  for (int j = 0; j < kSpeciesCount; ++j) {
    bool in = true;
    for (int e = 0; e < kElementCount; ++e)
      if (atoms(j, e) > 0 && !present[e]) in = false;
    if (in) pb.species[pb.k++] = j;
  }
  for (int s = 0; s < pb.k; ++s)
    for (int i = 0; i < pb.m; ++i) pb.atom[s][i] = atoms(pb.species[s], pb.element[i]);
  if (pb.m == 0) pb.status = Status::noSolution;
  return pb;
}

// Complete combustion, as the cold start's estimate of the amounts.
Amounts completeCombustion(const ElementAmounts& b) {
  Amounts est{};
  const double C = b[kCarbon], H = b[kHydrogen], O = b[kOxygen], N = b[kNitrogen];
  est[kN2] = N / 2.0;
  if (O > 0.0) {
    const double lean = 2.0 * C + H / 2.0;
    if (O >= lean) {
      est[kCO2] = C;
      est[kH2O] = H / 2.0;
      est[kO2] = (O - lean) / 2.0;
    } else {
      const double after = O - C;  // beyond all carbon as CO
      const double y = (C + H / 2.0) > 0.0 ? after * (H / 2.0) / (H / 2.0 + C) : 0.0;
      est[kH2O] = y;
      est[kCO2] = after - y;
      est[kCO] = C - est[kCO2];
      est[kH2] = H / 2.0 - y;
    }
  } else {
    est[kH2] = H / 2.0;
  }
  return est;
}

}  // namespace adiabat::equilibrium
