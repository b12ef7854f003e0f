// The expansion: each state the root of the path's law by the safeguarded
// Newton, from the nearest state known.
#include "equilibrium/expansion.h"

#include <cmath>

#include "equilibrium/temperature_laws.h"

namespace adiabat::equilibrium {

Equilibrium stateOnPath(const ExpansionPath& path, double T, double V, const Equilibrium* near,
                        EquilibriumObserver* observer, const PathElements* elements) {
  if (path.law == ExpansionLaw::shifting) {
    const ElementAmounts b = elements ? elements->b : elementAmounts(path.state3.n);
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

ExpansionPath expansionPath(const Equilibrium& state3, double V4, ExpansionLaw law,
                            std::optional<double> polytropic_index) {
  ExpansionPath path;
  path.law = law;
  path.polytropic_index = polytropic_index;
  path.state3 = state3;
  path.V4 = V4;
  path.S3 = mixtureEntropy(state3.n, state3.T, state3.V);
  path.U3 = mixtureInternalEnergy(state3.n, state3.T);
  return path;
}

Equilibrium expansionState(const ExpansionPath& path, double V, const Equilibrium* previous,
                           EquilibriumObserver* observer) {
  const Equilibrium& s3 = path.state3;
  Equilibrium out;
  int steps = 0;
  // Start from the nearest known state: a previous one, or state 3 (a TV
  // solution there gives the shift with T at constant V).
  Equilibrium start;
  if (previous && previous->ok()) {
    start = *previous;
  } else if (path.law == ExpansionLaw::shifting) {
    start = equilibriumTV(elementAmounts(s3.n), s3.T, s3.V, &s3.potentials, observer);
    if (!start.ok()) return start;
  } else {
    start = stateOnPath(path, s3.T, s3.V, nullptr, observer);
  }
  if (path.polytropic_index) {
    const double P = s3.P * std::pow(s3.V / V, *path.polytropic_index);
    if (path.law == ExpansionLaw::frozen) return stateOnPath(path, P * V / (s3.n_total * kR), V, nullptr, observer);
    PathLaw law{path, V, P * V, observer, {}};
    law.previous = start;
    const double T0 = start.T * (P * V) / (start.P * start.V);
    const Status status = solveTemperature(law, T0, &law.previous, out, steps, observer);
    out.status = status;
    if (status == Status::converged) out.P = P;
    return out;
  }
  PathLaw law{path, V, path.S3, observer, {}};
  law.previous = start;
  // An isentrope of index about 1.25 for the first guess.
  const double T0 = start.T * std::pow(start.V / V, 0.25);
  const Status status = solveTemperature(law, T0, &law.previous, out, steps, observer);
  out.status = status;
  return out;
}

ExpansionEnd expansionEnd(const ExpansionPath& path, EquilibriumObserver* observer, const Equilibrium* start) {
  ExpansionEnd end;
  end.state4 = expansionState(path, path.V4, start, observer);
  end.status = end.state4.status;
  if (!end.state4.ok()) return end;
  end.U4 = mixtureInternalEnergy(end.state4.n, end.state4.T);
  const Equilibrium& s3 = path.state3;
  if (!path.polytropic_index) {
    end.W34 = path.U3 - end.U4;
  } else {
    const double m = *path.polytropic_index;
    if (m == 1.0)
      end.W34 = (s3.P * s3.V) * std::log(path.V4 / s3.V);
    else
      end.W34 = (s3.P * s3.V - end.state4.P * path.V4) / (m - 1.0);
  }
  return end;
}

}  // namespace adiabat::equilibrium
