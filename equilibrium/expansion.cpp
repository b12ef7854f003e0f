// The full equilibrium's states on an expansion: each the root of the path's
// law by the safeguarded Newton from the nearest state known, or on the
// shifting isentrope by a quick Newton from a guess; and their properties in
// the gas layer's terms.
#include "equilibrium/expansion.h"

#include <cmath>
#include <optional>

#include "equilibrium/temperature_laws.h"

namespace adiabat::equilibrium {

Equilibrium stateAt(const ExpansionPath& path, double T, double V, const Equilibrium* near,
                        EquilibriumObserver* observer, const PathElements* elements) {
  if (path.composition == gas::Composition::shifting) {
    const ElementAmounts& b = elements ? elements->b : path.products.b;
    const Problem* problem = elements ? &elements->problem : nullptr;
    if (!near) return solve(b, T, V, false, &path.state3.potentials, observer, true, problem);
    Potentials p = predictedPotentials(*near, T);
    // Along V at fixed T the potentials move with ln V as well.
    if (near->V != V && near->dpotentials_dlnV_set) {
      const double dlnV = std::log(V / near->V);
      for (int e = 0; e < kElementCount; ++e) p.pi[e] += near->dpotentials_dlnV[e] * dlnV;
    }
    return solve(b, T, V, false, &p, observer, true, problem);
  }
  Equilibrium eq;
  eq.status = (T >= kTmin) ? (T <= kTmax ? Status::converged : Status::aboveData)
                           : (std::isnan(T) ? Status::noSolution : Status::belowData);
  eq.T = T;
  eq.V = V;
  eq.n = path.state3.n;
  eq.n_total = path.state3.n_total;
  eq.potentials = path.state3.potentials;
  if (!eq.ok()) return eq;
  eq.P = eq.n_total * kR * T / V;
  eq.U = mixtureInternalEnergy(eq.n, T);
  eq.H = eq.U + eq.n_total * kR * T;
  eq.S = mixtureEntropy(eq.n, T, V);
  eq.Cv = frozenCv(eq.n, T);
  eq.Cp = eq.Cv + eq.n_total * kR;
  eq.dn_dT.fill(0.0);
  return eq;
}

namespace {

// The quick Newton's last step, below this fraction of T, is taken along the
// solution's slope; more than kQuickSteps steps hand the state to the
// safeguarded search.
constexpr double kLinearStep = 2e-4;
constexpr int kQuickSteps = 6;

// The state at V on the shifting isentrope S = S3 by Newton steps on T from
// T, each equilibrium started from the last solution `solved` (which it then
// replaces); `state` has the moved T, amounts and P. false when a solve fails
// or the steps do not settle.
bool followIsentrope(const ExpansionPath& path, double S3, double V, double T, Equilibrium& solved,
                     Equilibrium& state) {
  for (int step = 0; step < kQuickSteps; ++step) {
    if (!(T >= kTmin && T <= kTmax)) return false;
    Potentials start = predictedPotentials(solved, T);
    if (solved.dpotentials_dlnV_set) {
      const double dlnV = std::log(V / solved.V);
      for (int e = 0; e < kElementCount; ++e) start.pi[e] += solved.dpotentials_dlnV[e] * dlnV;
    }
    const Equilibrium gas = equilibriumTV(path.products.b, T, V, &start);
    if (!gas.ok() || !gas.dpotentials_dT.set || !(gas.Cv > 0.0)) return false;
    solved = gas;
    const double dT = (S3 - gas.S) * gas.T / gas.Cv;  // (dS/dT)_V = Cv/T
    if (std::fabs(dT) <= kLinearStep * T) {
      state = gas;
      state.T = T + dT;
      for (int j = 0; j < kSpeciesCount; ++j)
        if (gas.n[j] > 0.0) state.n[j] = gas.n[j] * std::exp(gas.dn_dT[j] / gas.n[j] * dT);
      state.n_total = totalAmount(state.n);
      state.P = state.n_total * kR * state.T / V;
      return true;
    }
    T += dT;
  }
  return false;
}

}  // namespace

ExpansionPath expansionPath(const Equilibrium& state3, double V4, gas::Composition composition,
                            std::optional<double> polytropic_index) {
  return gas::expansionPath(FullProducts{elementAmounts(state3.n)}, state3, V4, composition, polytropic_index);
}

std::optional<Equilibrium> FullProducts::quickState(const Path& path, const gas::TemperatureLaw& law, double V,
                                                    Chain& chain, EquilibriumObserver* observer) {
  if (law.polytropic && path.composition == gas::Composition::frozen)
    return stateAt(path, law.target / (path.state3.n_total * kR), V, nullptr, observer);
  if (law.polytropic || path.composition != gas::Composition::shifting || std::isnan(chain.guess_T) ||
      !chain.has_near)
    return std::nullopt;
  Equilibrium state;
  if (!followIsentrope(path, law.target, V, chain.guess_T, chain.near, state)) return std::nullopt;
  return state;
}

std::optional<Equilibrium> FullProducts::searchState(const Path& path, const gas::TemperatureLaw& law, double V,
                                                     Chain& chain, EquilibriumObserver* observer) {
  const Equilibrium& s3 = path.state3;
  Equilibrium out;
  int steps = 0;
  // Start from the nearest known state: the chain's, or state 3 (a TV
  // solution there gives the shift with T at constant V).
  Equilibrium start;
  if (chain.has_near && chain.near.ok()) {
    start = chain.near;
  } else if (path.composition == gas::Composition::shifting) {
    start = equilibriumTV(path.products.b, s3.T, s3.V, &s3.potentials, observer);
    if (!start.ok()) return start;
  } else {
    start = stateAt(path, s3.T, s3.V, nullptr, observer);
  }
  PathLaw on{path, law, V, law.target, observer, {}};
  on.previous = start;
  // On the polytrope from the start's T moved to its P V; on the isentrope an
  // index of about 1.25 for the first guess.
  const double T0 = law.polytropic ? start.T * law.target / (start.P * start.V)
                                   : start.T * std::pow(start.V / V, 0.25);
  out.status = solveTemperature(on, T0, &on.previous, out, steps, observer);
  if (law.polytropic && out.status == Status::converged) out.P = law.P;
  if (out.ok()) {
    chain.near = out;
    chain.has_near = true;
  }
  return out;
}

FullProducts::Chain FullProducts::chainFromState3(const Path& path) {
  Chain chain;
  const Equilibrium& s3 = path.state3;
  if (path.composition == gas::Composition::shifting && !s3.constant_pressure && s3.dpotentials_dlnV_set) {
    chain.has_near = true;
    chain.near = s3;
  }
  return chain;
}

gas::State FullProducts::view(const Equilibrium& state) {
  gas::State s;
  for (int j = 0; j < kSpeciesCount; ++j) s.n[j] = state.n[j];
  s.n_total = state.n_total;
  s.T = state.T;
  s.V = state.V;
  s.P = state.P;
  return s;
}

std::optional<gas::State> FullProducts::equilibriumState(const FullProducts& model, double T, double V) {
  const Equilibrium eq = equilibriumTV(model.b, T, V);
  if (!eq.ok()) return std::nullopt;
  return view(eq);
}

gas::Properties FullProducts::properties(const FullProducts& model, const gas::State& state,
                                         gas::Composition composition) {
  gas::Properties p;
  if (state.n[gas::kFuel] != 0.0) return p;
  Amounts n{};
  double Cv_shifting;
  if (composition == gas::Composition::shifting) {
    const Equilibrium eq = equilibriumTV(model.b, state.T, state.V);
    if (!eq.ok()) return p;
    n = eq.n;
    Cv_shifting = eq.Cv;
  } else {
    for (int j = 0; j < kSpeciesCount; ++j) n[j] = state.n[j];
    Cv_shifting = frozenCv(n, state.T);
  }
  p.U = mixtureInternalEnergy(n, state.T);
  p.H = mixtureEnthalpy(n, state.T);
  p.S = mixtureEntropy(n, state.T, state.V);
  p.Cv = frozenCv(n, state.T);
  p.Cp = frozenCp(n, state.T);
  p.Cv_shifting = Cv_shifting;
  return p;
}

}  // namespace adiabat::equilibrium
