// What the expansion's tests share: a combustion pass on a library fuel and
// its cycle by the one pipeline, the state at a volume on its path, and the
// options of a frozen and a polytropic expansion.
#pragma once

#include <cmath>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "expansion/expansion.h"
#include "fuel/fuel.h"
#include "tests/support.h"

namespace adiabat::expansion_test {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

inline void expectRelative(double actual, double expected, double tol, const char* what) {
  EXPECT_LE(std::fabs(actual - expected), tol * std::fabs(expected))
      << what << ": actual " << actual << ", expected " << expected;
}

// The figures of a finished six-species pass, by the cycle's one pipeline.
inline CycleOf<SixSpeciesProducts> cycleOf(const CycleState& state, const FuelProperties& fuel,
                                           const SpeciesData& species, bool valid, const ExpansionOptions& options = {},
                                           ExpansionObserver* observer = nullptr) {
  return cycleFigures(state, fuel, sixSpeciesProducts(state, fuel, species), stateThree(state), valid, options,
                      observer);
}

// The state at V on the path (the one search, gas/path.h); nothing where none is found.
inline std::optional<ProductState> stateAt(const SixSpeciesPath& path, double V,
                                           ExpansionObserver* observer = nullptr) {
  SixSpeciesProducts::Chain chain;
  const std::optional<ProductState> state = gas::stateOnPath(path, V, chain, observer);
  if (!state || !SixSpeciesProducts::found(*state)) return std::nullopt;
  return state;
}

struct PassSetting {
  const char* fuel;
  bool constant_pressure;
  double phi;
  bool dissociation;
  double ratio = 8.0;
};

// One combustion pass on a library fuel: 1 bar, 300 K, index 1.3.
struct Pass {
  FuelProperties fuel;
  SpeciesData species = kInitialSpeciesData;
  CycleState state;
  bool valid = false;

  explicit Pass(const PassSetting& s, double index = single(1.3f)) {
    Fuel library;
    takeLibraryFuel(s.fuel, library);
    fuel = library.properties;
    species = library.species;
    CycleInputs inputs;
    inputs.P1 = pascalsFromBar(1.0);
    inputs.T1 = 300.0;
    inputs.compression_ratio = s.ratio;
    inputs.compression_index = index;
    inputs.constant_pressure = s.constant_pressure;
    inputs.phi = s.phi;
    inputs.dissociation = s.dissociation;
    adiabat_test::CountingReport report;
    runPass(inputs, fuel, species, report, state);
    valid = report.trouble() == 0;
  }

  CycleFigures figures(const ExpansionOptions& options = {}) const {
    return cycle(options).figures;
  }
  CycleOf<SixSpeciesProducts> cycle(const ExpansionOptions& options = {}) const {
    return cycleOf(state, fuel, species, valid, options);
  }
  SixSpeciesPath path(const ExpansionOptions& options = {}) const {
    return expansionPath(state, fuel, species, options);
  }
};

inline ExpansionOptions frozenOptions() {
  ExpansionOptions options;
  options.frozen = true;
  return options;
}

inline ExpansionOptions polytropicOptions(double m) {
  ExpansionOptions options;
  options.polytropic_index = m;
  return options;
}

}  // namespace adiabat::expansion_test
