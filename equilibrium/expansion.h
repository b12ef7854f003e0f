// The expansion from state 3 of the full equilibrium to bottom dead centre:
// shifting or frozen, isentropic or polytropic.
#pragma once

#include <optional>

#include "equilibrium/equilibrium.h"

namespace adiabat::equilibrium {

enum class ExpansionLaw {
  shifting,  // equilibrium at every state, isentropic: S(T, V) = S3
  frozen,    // state 3's amounts, isentropic
};

struct ExpansionPath {
  ExpansionLaw law = ExpansionLaw::shifting;
  std::optional<double> polytropic_index;  // P V^m constant instead of S
  Equilibrium state3;  // T3, V3, P3 and the amounts at the start
  double S3 = 0.0;     // J/K
  double U3 = 0.0;     // J
  double V4 = 0.0;     // m^3, V1
};

ExpansionPath expansionPath(const Equilibrium& state3, double V4, ExpansionLaw law,
                            std::optional<double> polytropic_index = std::nullopt);

// The state at V on the path. previous: a nearby state on it (nullptr: start from state 3).
Equilibrium expansionState(const ExpansionPath& path, double V, const Equilibrium* previous = nullptr,
                           EquilibriumObserver* observer = nullptr);

// The end of the expansion and its work, as the cycle's figures take them:
// W34 = U3 - U4 when isentropic, (P3 V3 - P4 V4)/(m - 1) (or P3 V3 ln(V4/V3)
// at m = 1) when polytropic.
struct ExpansionEnd {
  Status status = Status::noSolution;
  Equilibrium state4;
  double U4 = 0.0;   // J
  double W34 = 0.0;  // J
};
// start: state 3 solved at (T3, V3) with its shift with ln V (the end of a
// constant-volume combustion), which the expansion then need not solve again;
// nullptr: it is solved from the path's state 3.
ExpansionEnd expansionEnd(const ExpansionPath& path, EquilibriumObserver* observer = nullptr,
                          const Equilibrium* start = nullptr);

}  // namespace adiabat::equilibrium
