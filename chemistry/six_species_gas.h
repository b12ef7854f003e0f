// The six-species model as a product model of the gas layer (gas/path.h):
// complete combustion, or the dissociation equilibrium on the tabulated
// constants, of a fuel at one equivalence ratio, on the model's species
// table, gas constant R and standard pressure.
#pragma once

#include <cmath>
#include <optional>

#include "chemistry/chemistry.h"
#include "gas/gas_state.h"
#include "gas/path.h"
#include "model/model.h"

namespace adiabat {

// A state of the products: where it is and what it holds, as fractions and
// their total amount (the model's own record, which its results are computed
// in to the bit).
struct ProductState {
  double V = 0.0;  // m^3
  double P = 0.0;  // Pa
  double T = 0.0;  // K
  Mixture products;
};

// Sees every temperature the search for a state on an expansion tries, with
// the residual there: S - S3 (J/K) on an isentrope, n R T - P V (J) on a polytrope.
class ExpansionObserver {
 public:
  virtual ~ExpansionObserver() = default;
  virtual void tried(double V, double T, double residual) = 0;
};

struct SixSpeciesProducts {
  const FuelProperties* fuel = nullptr;
  const SpeciesData* species = nullptr;
  double phi = 0.0;
  bool dissociation = false;  // false: complete combustion at every state

  using State = ProductState;
  using Observer = ExpansionObserver;
  struct Chain {};
  using Path = gas::ExpansionPath<SixSpeciesProducts>;

  // Every point of a curve searched, its ends too: state 3 is the
  // combustion's, PAREQ6's products, which the search's shifting equilibrium
  // does not give to the bit.
  static constexpr bool kCurveEndsKnown = false;

  static gas::Constants constants(const SixSpeciesProducts&) { return {R, kStandardPressure}; }
  // The products at (T, V): complete combustion, or the shifting
  // equilibrium (shiftingEquilibrium); nothing where it has no root.
  static std::optional<Mixture> productsAt(const SixSpeciesProducts& model, double T, double V);
  static std::optional<gas::State> equilibriumState(const SixSpeciesProducts& model, double T, double V);
  // A gas::State's properties from the table (PROPS, productEntropy); with
  // fuel present S is not a number (the table holds no entropy of the fuel).
  static gas::Properties properties(const SixSpeciesProducts& model, const gas::State& state,
                                    gas::Composition composition);
  // The state in the gas layer's species.
  static gas::State view(const ProductState& state);
  // dn/dT (kmol/K) of the products at (T, V) along the shifting
  // equilibrium, the slopes shifting properties' Cv_shifting takes: 0 for
  // complete combustion and for a fuel without carbon; nothing where the
  // equilibrium has no root.
  static std::optional<double> amountSlope(const SixSpeciesProducts& model, double T, double V);

  static double entropy(const SixSpeciesProducts& model, const ProductState& state);
  static double internalEnergy(const SixSpeciesProducts& model, const ProductState& state);
  // A state whose pressure is not finite is none.
  static bool found(const ProductState& state) { return std::isfinite(state.P); }
  // Without an observer, on every path (shifting or fixed composition, the
  // isentrope or the polytrope): Newton's method, then the search replayed
  // where its rounding could decide a sign (expansion_replay.h); nothing
  // where it cannot vouch for searchState's answer.
  static std::optional<ProductState> quickState(const Path& path, const gas::TemperatureLaw& law, double V, Chain&,
                                                ExpansionObserver* observer);
  // The temperature bracketed from T3 outwards and bisected to adjacent
  // doubles; every residual goes to the observer.
  static std::optional<ProductState> searchState(const Path& path, const gas::TemperatureLaw& law, double V, Chain&,
                                                 ExpansionObserver* observer);
  // Newton's method alone on the law at V, to 1e-11 of T: near the search's
  // state, not it to the bit, for a caller that needs only T and P there.
  static std::optional<ProductState> nearState(const Path& path, const gas::TemperatureLaw& law, double V);
  static Chain chainFromState3(const Path&) { return {}; }
  // A shifting equilibrium below the Kp tables' lowest temperature, where
  // their constants are held at its values.
  static bool heldBelowData(const Path& path, const ProductState& state);
};

using SixSpeciesPath = gas::ExpansionPath<SixSpeciesProducts>;

}  // namespace adiabat
