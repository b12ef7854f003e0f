// The temperature laws of the combustion and the expansion, each a balance
// in T that the safeguarded Newton (numeric/newton.h) brings to its target:
// the energy of the products against the charge's, and on an expansion path
// one law for the isentrope and the polytrope. Internal to the equilibrium.
#pragma once

#include <cmath>

#include "equilibrium/element_potentials.h"
#include "equilibrium/expansion.h"
#include "numeric/newton.h"

namespace adiabat::equilibrium {

// Temperature Newton: converged when the step is below this fraction of T;
// the step is then taken and the state there returned.
constexpr double kTemperatureTolerance = 1e-10;
constexpr int kMaxTemperatureSteps = 60;

// The safeguarded Newton on T (numeric/newton.h) over the data's range, its
// end as a Status.
template <class Law>
inline Status solveTemperature(Law& law, double T0, const Equilibrium* near, Equilibrium& out, int& steps,
                        EquilibriumObserver* observer) {
  const numeric::NewtonLimits limits{kTmin, kTmax, kMaxTemperatureSteps, kTemperatureTolerance};
  switch (numeric::safeguardedNewton(law, T0, limits, near, out, steps, observer)) {
    case numeric::NewtonEnd::found:
    case numeric::NewtonEnd::stateFailed:
      return out.status;
    case numeric::NewtonEnd::notConverged:
      return Status::notConverged;
    case numeric::NewtonEnd::aboveRange:
      return Status::aboveData;
    case numeric::NewtonEnd::belowRange:
      return Status::belowData;
  }
  return Status::notConverged;
}

// U of the products at (T, V2), or H at (T, P2), against the charge's.
template <bool kConstantPressure>
struct EnergyLaw {
  const ElementAmounts& b;
  double fixed;  // V2, or P2 at constant pressure
  double target;
  EquilibriumObserver* observer;
  Equilibrium previous;
  // complete: the end state; the steps before it need no entropy.
  Problem problem = problemOf(b);
  Equilibrium at(double T, const Equilibrium* near, bool complete) {
    if (!near) return solve(b, T, fixed, kConstantPressure, nullptr, observer, complete, &problem);
    const Potentials p = predictedPotentials(*near, T);
    return solve(b, T, fixed, kConstantPressure, &p, observer, complete, &problem);
  }
  double value(const Equilibrium& eq) const { return kConstantPressure ? eq.H : eq.U; }
  double derivative(const Equilibrium& eq) const { return kConstantPressure ? eq.Cp : eq.Cv; }
};
using ConstantVolumeLaw = EnergyLaw<false>;
using ConstantPressureLaw = EnergyLaw<true>;

// The elements of an expansion path, and their problem, taken once for all its states.
struct PathElements {
  const ElementAmounts& b;
  Problem problem;
  explicit PathElements(const ExpansionPath& path) : b(path.products.b), problem(problemOf(b)) {}
};

// A state at V on an expansion path: shifting (equilibrium at (T, V), started
// from near moved to T and V, or from state 3) or frozen (state 3's amounts).
Equilibrium stateAt(const ExpansionPath& path, double T, double V, const Equilibrium* near,
                    EquilibriumObserver* observer, const PathElements* elements = nullptr);

// A state on the path at V, the root of the path's law (gas/path.h): S(T, V)
// = S3 on the isentrope, n R T = P V on the polytrope.
struct PathLaw {
  const ExpansionPath& path;
  const gas::TemperatureLaw& law;
  double V;
  double target;
  EquilibriumObserver* observer;
  Equilibrium previous;
  PathElements elements{path};
  Equilibrium at(double T, const Equilibrium* near, bool) { return stateAt(path, T, V, near, observer, &elements); }
  double value(const Equilibrium& eq) const { return law.polytropic ? eq.n_total * kR * eq.T : eq.S; }
  double derivative(const Equilibrium& eq) const {
    if (!law.polytropic) return eq.Cv / eq.T;  // (dS/dT)_V = Cv/T
    double dn = 0.0;
    for (double v : eq.dn_dT) dn += v;
    return kR * (eq.n_total + eq.T * dn);
  }
};

}  // namespace adiabat::equilibrium
