// The element-potential solver's parts that the combustion and the
// expansion share: the problem an element set poses, the complete-combustion
// estimate, one solution, and the potentials that give chosen amounts.
// Internal to the equilibrium.
#pragma once

#include <optional>

#include "equilibrium/equilibrium.h"

namespace adiabat::equilibrium {

constexpr int kUnknownsMax = kElementCount + 1;

// Which elements and species take part, and the amounts fixed outside the
// iteration (all carbon as CO when the oxygen just matches it).
struct Problem {
  Status status = Status::converged;
  int m = 0;                          // present elements, the potentials solved for
  std::array<int, kElementCount> element{};
  int k = 0;                          // species in the iteration
  std::array<int, kSpeciesCount> species{};
  Amounts fixed{};
  double n_fixed = 0.0;
  ElementAmounts b{};                 // what the iteration's species hold
  // The atoms of the present elements in each species of the iteration, as
  // doubles: atom[s][i] of species[s] and element[i].
  std::array<std::array<double, kElementCount>, kSpeciesCount> atom{};
};

Problem problemOf(const ElementAmounts& b);

// Complete combustion, as the cold start's estimate of the amounts.
Amounts completeCombustion(const ElementAmounts& b);

// One equilibrium at (T, V) or (T, P) (V_or_P). start: potentials to start
// from (nullptr or unset: a cold start). Without `complete` (a step of a
// temperature search, which needs neither) the entropy and the shift with
// ln V are left out, S NaN. prepared: problemOf(b), when the caller solves
// for the same elements again and again.
Equilibrium solve(const ElementAmounts& b, double T, double V_or_P, bool constant_pressure, const Potentials* start,
                  EquilibriumObserver* observer, bool complete = true, const Problem* prepared = nullptr);

// The potentials (and at (T, P) ln n = log_n) that give the largest
// independent species of `estimate` (at least 1e-6 of its total) at T and V
// or P; nothing when no basis of the present elements is found.
std::optional<Potentials> potentialsGiving(const Problem& pb, double T, double V_or_P, bool constant_pressure,
                                           const Amounts& estimate, double log_n);

}  // namespace adiabat::equilibrium
