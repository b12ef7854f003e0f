// The quick ways to the states SixSpeciesProducts::searchState finds on an
// expansion: Newton's method places the root of the law's residual, then the
// search is replayed, evaluating the residual only within a window around
// the root where its rounding could decide a sign. Each gives the search's
// result to the bit, or nothing where it cannot vouch for it (the caller then
// searches). Internal to the chemistry.
#pragma once

#include <optional>

#include "chemistry/chemistry.h"
#include "chemistry/six_species_gas.h"

namespace adiabat {

// A temperature the search found, with the products there.
struct FoundState {
  double T;
  Mixture products;
};

// The state on the path's law at V in shifting equilibrium, on the isentrope
// or the polytrope.
std::optional<FoundState> replayedShiftingState(const SixSpeciesPath& path, const gas::TemperatureLaw& law, double V);

// The temperature on the path's law at V with the composition held at
// `fixed`: complete combustion's, or state 3's on a frozen path.
std::optional<double> replayedFixedTemperature(const SixSpeciesPath& path, const Mixture& fixed,
                                               const gas::TemperatureLaw& law, double V);

// The temperature below which every product species' cv = cp - R on the
// table (kInitialSpeciesData) is positive, so that a fixed composition's
// entropy at fixed V rises with T there.
constexpr double kFixedEntropyRisesBelow = 5000.0;

}  // namespace adiabat
