// A safeguarded Newton search for the temperature at which a law's balance
// is met: Newton steps inside the bracket the evaluations have found,
// bisection otherwise, the ends of a range tried before the root is declared
// beyond them.
#pragma once

#include <algorithm>
#include <cmath>

namespace adiabat::numeric {

// One step of the search, for a trace: the law's value at T, its target, the
// derivative and the step.
struct TemperatureStep {
  int step = 0;
  double T = 0.0;
  double value = 0.0;
  double target = 0.0;
  double derivative = 0.0;
  double dT = 0.0;
};

// Where the search may look and when it stops.
struct NewtonLimits {
  double lo = 0.0;  // K: the range of temperatures
  double hi = 0.0;
  int max_steps = 0;
  double tolerance = 0.0;  // a step below this fraction of T ends the search
};

// How the search ended.
enum class NewtonEnd {
  found,         // `out` holds the state at the root
  stateFailed,   // a state could not be had: `out` holds it, with its own reason
  notConverged,  // max_steps were taken
  aboveRange,    // the balance is still short at the range's top
  belowRange,    // and past its target at the bottom
};

// law.value(s) = law.target for the state s = law.at(T, near, complete):
//   State at(double T, const State* near, bool complete)  a state at T,
//       started from `near` (nullptr: from the law's own start); complete
//       for the state the search returns, which may need more than its steps;
//   double value(const State&) const, double derivative(const State&) const;
//   double target; State previous (the last step's state, which starts the
//   next one); State::ok().
// From T0 (held to the range; its middle when not a number). A step below
// tolerance T is taken and the state there returned; the root on a step of
// the law (a bracket narrower than tolerance) returns the state at the last T.
// observer, if given, sees every step through observer->temperatureStep.
template <class Law, class State, class Observer>
NewtonEnd safeguardedNewton(Law& law, double T0, const NewtonLimits& limits, const State* near, State& out,
                            int& steps, Observer* observer) {
  double lo = limits.lo, hi = limits.hi;
  bool lo_seen = false, hi_seen = false;
  double T = std::min(std::max(T0, limits.lo), limits.hi);
  if (!std::isfinite(T)) T = 0.5 * (limits.lo + limits.hi);
  State current;
  steps = 0;
  const auto end = [&out](const State& state) {
    out = state;
    return state.ok() ? NewtonEnd::found : NewtonEnd::stateFailed;
  };
  for (;;) {
    if (steps == limits.max_steps) return NewtonEnd::notConverged;
    ++steps;
    current = law.at(T, near, false);
    if (!current.ok()) return end(current);
    const double f = law.value(current) - law.target;
    const double derivative = law.derivative(current);
    double dT = -f / derivative;
    if (observer) {
      TemperatureStep st;
      st.step = steps;
      st.T = T;
      st.value = law.value(current);
      st.target = law.target;
      st.derivative = derivative;
      st.dT = dT;
      observer->temperatureStep(st);
    }
    if (f == 0.0) return end(law.at(T, near, true));  // the same state, complete
    if (f < 0.0) {
      if (T == limits.hi) return NewtonEnd::aboveRange;
      lo = T;
      lo_seen = true;
    } else {
      if (T == limits.lo) return NewtonEnd::belowRange;
      hi = T;
      hi_seen = true;
    }
    if (!(derivative > 0.0) || !std::isfinite(dT)) dT = f < 0.0 ? hi - T : lo - T;
    if (std::fabs(dT) <= limits.tolerance * T) return end(law.at(T + dT, &current, true));
    if (lo_seen && hi_seen && hi - lo <= limits.tolerance * hi) return end(law.at(T, near, true));
    double Tn = T + dT;
    if (!(Tn > lo && Tn < hi)) {
      if (Tn >= hi)
        Tn = hi_seen ? 0.5 * (T + hi) : hi;
      else
        Tn = lo_seen ? 0.5 * (T + lo) : lo;
    }
    T = Tn;
    law.previous = current;
    near = &law.previous;
  }
}

}  // namespace adiabat::numeric
