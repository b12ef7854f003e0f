// The full equilibrium as a product model of the gas layer (gas/path.h): its
// states on an expansion from state 3 to bottom dead centre, shifting or
// frozen, isentropic or polytropic, and their properties in the gas layer's
// terms, on the GRI-Mech data's R and p0.
#pragma once

#include <limits>
#include <optional>

#include "equilibrium/equilibrium.h"
#include "gas/gas_state.h"
#include "gas/path.h"

namespace adiabat::equilibrium {

struct FullProducts {
  ElementAmounts b{};  // the products' elements, kmol

  using State = Equilibrium;
  using Observer = EquilibriumObserver;
  // What the searches along a path hand on: the last state found, which the
  // next one starts from, and for the quick Newton a first temperature.
  struct Chain {
    bool has_near = false;
    Equilibrium near;
    double guess_T = std::numeric_limits<double>::quiet_NaN();  // none: no quick Newton
  };
  using Path = gas::ExpansionPath<FullProducts>;

  // The curve takes state 3 and state 4 as the cycle found them.
  static constexpr bool kCurveEndsKnown = true;

  static gas::Constants constants(const FullProducts&) { return {kR, kP0}; }
  static std::optional<gas::State> equilibriumState(const FullProducts& model, double T, double V);
  // A gas::State's properties from the polynomials; nothing of a state with
  // fuel (the data hold none of it).
  static gas::Properties properties(const FullProducts& model, const gas::State& state,
                                    gas::Composition composition);
  static gas::State view(const Equilibrium& state);

  static double entropy(const FullProducts&, const Equilibrium& s) { return mixtureEntropy(s.n, s.T, s.V); }
  static double internalEnergy(const FullProducts&, const Equilibrium& s) { return mixtureInternalEnergy(s.n, s.T); }
  static bool found(const Equilibrium& state) { return state.ok(); }
  // The frozen polytrope's state at once (T = P V / (n R)); on the shifting
  // isentrope from a first temperature (chain.guess_T) and a near solution,
  // Newton steps on T, the last of them (below 2e-4 of T) taken along the
  // solution's shift with T instead of by another solve (the rest of the
  // state is that solution's). Nothing when neither applies or the steps do
  // not settle.
  static std::optional<Equilibrium> quickState(const Path& path, const gas::TemperatureLaw& law, double V,
                                               Chain& chain, EquilibriumObserver* observer);
  // The safeguarded Newton on T (temperature_laws.h) from the chain's state,
  // or from state 3; a state that is not found holds the reason.
  static std::optional<Equilibrium> searchState(const Path& path, const gas::TemperatureLaw& law, double V,
                                                Chain& chain, EquilibriumObserver* observer);
  // Its own search from state 3, already Newton's method.
  static std::optional<Equilibrium> nearState(const Path& path, const gas::TemperatureLaw& law, double V) {
    Chain chain = chainFromState3(path);
    if (std::optional<Equilibrium> quick = quickState(path, law, V, chain, nullptr)) return quick;
    return searchState(path, law, V, chain, nullptr);
  }
  // A constant-volume combustion ends on a solution at (T3, V3) with its
  // shift with ln V: a shifting expansion starts from it as it is.
  static Chain chainFromState3(const Path& path);
  static bool heldBelowData(const Path&, const Equilibrium&) { return false; }
};

using ExpansionPath = gas::ExpansionPath<FullProducts>;
using ExpansionEnd = gas::ExpansionEnd<FullProducts>;

// The path from state3 to V4, the products' elements those of state 3.
ExpansionPath expansionPath(const Equilibrium& state3, double V4, gas::Composition composition,
                            std::optional<double> polytropic_index = std::nullopt);

}  // namespace adiabat::equilibrium
